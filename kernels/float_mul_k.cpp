// The exact product of numbers (the Karatsuba engine, Toom-3 above it), with
// an exact guard word.
#include "cpu.h"
#include "lumval.h"
#include "lumval_limits.h"
#include "mul_common.h"
#include "product_engine.h"
#include "word.h"
#include "words.h"

namespace lumval::detail {
namespace {

template <class W>
u64 mul_k(u64 *c, const u64 *a, const u64 *b, i64 n) {
  if (mul_special<MulEntry::karatsuba>(c, a[0], b[0])) return 0;

  // p[0 .. 2n-1]: the fraction words 1 .. 2n of A * B
  u64 p[exact_workspace_words(n)];
  exact_product<W>(p, a + 1, b + 1, n);
  const u64 carry = significand_sum<W>(p, a + 1, b + 1, n);
  const u64 out = normalise<W>(c + 1, p, carry, n);

  const bool sticky = words::any_nonzero(p + n + 1, n - 1);
  const u64 next = p[n];
  u64 g;
  if (carry == 0) {
    g = next | (sticky ? 1u : 0u);
  } else {
    g = (out << 63) | (next >> 1) | ((sticky || (next & 1u) != 0) ? 1u : 0u);
  }
  return finish_exponent(c, a[0], b[0], carry != 0, g);
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  return LUMVAL_WITH_WORDS(detail::mul_k, c, a, b, n);
}
