// The high-half product of numbers: only the partial products that reach the
// stored words and the word below them; the guard word is an upper bound.
#include "lumval.h"
#include "mul_common.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;
using namespace lumval::detail;

extern "C" uint64_t morvel_float_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  const u64 ea = a[0], eb = b[0];
  const u64 sign = (ea ^ eb) & kSign;
  if constexpr (!flavour_macos) {  // the macOS flavour tests infinities in morvel_float_mul
    if (is_inf(ea) || is_inf(eb)) {
      c[0] = sign | kExpMask;
      return 0;
    }
  }
  if (is_zero(ea) || is_zero(eb)) {
    c[0] = sign;
    return 0;
  }

  // t[0 .. n]: columns 2 .. n+1 of the fractions in full and the high words
  // of column n+2; it falls short of the exact product by less than 2n - 2
  // units of its last word.
  u64 t[n + 1];
  high_half_product(t, a + 1, b + 1, n, n - 1);
  const u64 carry = significand_sum(t, a + 1, b + 1, n);
  const u64 out = normalise(c + 1, t, carry, n);

  // guard word: the tail word plus the bound 2n on what was left out
  const u64 bound = 2 * static_cast<u64>(n);
  const u64 lo = t[n] + bound;
  const u64 over = lo < bound ? 1u : 0u;
  u64 g;
  if (carry == 0) {
    g = over ? kAllOnes : lo;
  } else {
    const u64 hi = out + over;  // V = hi * 2^64 + lo
    g = hi > 1 ? kAllOnes : (hi << 63) | (lo >> 1) | (lo & 1u);
  }
  return finish_exponent(c, ea, eb, carry != 0, g);
}
