// The exact product of numbers by the Karatsuba engine, with an exact guard
// word.
#include "lumval.h"
#include "cpu.h"
#include "mul_common.h"
#include "mul_rows.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;
using namespace lumval::detail;

extern "C" uint64_t morvel_float_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  if (n < 1) return 0;  // below one mantissa word: nothing is read or written
  const u64 ea = a[0], eb = b[0];
  const u64 sign = (ea ^ eb) & kSign;
  if constexpr (flavour_linux) {  // the other flavours test zeros only here
    if (is_inf(ea) || is_inf(eb)) {
      c[0] = sign | kExpMask;
      return 0;
    }
  }
  if (is_zero(ea) || is_zero(eb)) {
    c[0] = sign;
    return 0;
  }

  // p[0 .. 2n-1]: the fraction words 1 .. 2n of A * B
  u64 p[engine_workspace_words(n)];
  engine_product(p, a + 1, b + 1, n);
  const u64 carry = use_bmi2_adx() ? add_add_n_adx(p, p, a + 1, b + 1, n) : significand_sum(p, a + 1, b + 1, n);
  const u64 out = normalise(c + 1, p, carry, n);

  u64 sticky = 0;
  for (i64 k = n + 1; k < 2 * n; ++k) sticky |= p[k];
  const u64 next = p[n];
  u64 g;
  if (carry == 0) {
    g = next | (sticky != 0 ? 1u : 0u);
  } else {
    g = (out << 63) | (next >> 1) | ((sticky | (next & 1u)) != 0 ? 1u : 0u);
  }
  return finish_exponent(c, ea, eb, carry != 0, g);
}
