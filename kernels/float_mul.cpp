// Multiplication of numbers: the high-half product up to 719 mantissa words,
// the exact Karatsuba product above.
#include "lumval.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;

extern "C" uint64_t morvel_float_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  if (n < 1) return 0;  // below one mantissa word: nothing is read or written
  if constexpr (flavour_windows) {
    return morvel_float_mul_h(c, a, b, n);
  }
  if constexpr (flavour_macos) {
    // this flavour settles the special operands here; its kernels test zeros only
    const u64 sign = (a[0] ^ b[0]) & kSign;
    if (is_inf(a[0]) || is_inf(b[0])) {
      c[0] = sign | kExpMask;
      return 0;
    }
    if (is_zero(a[0]) || is_zero(b[0])) {
      c[0] = sign;
      return 0;
    }
  }
  if (n > detail::kHighHalfMaxWords) return morvel_float_mul_k(c, a, b, n);
  return morvel_float_mul_h(c, a, b, n);
}
