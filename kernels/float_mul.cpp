// Multiplication of numbers: the high-half product up to kHighHalfMaxWords
// mantissa words, the exact Karatsuba product above.
#include "kernels/mul_common.h"
#include "kernels/products/engine.h"
#include "kernels/settings/limits.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

extern "C" uint64_t morvel_float_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  using namespace lumval::detail;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  if (mul_special<MulEntry::dispatch>(c, a[0], b[0])) return 0;
  if (product_takes_estimate(n)) return morvel_float_mul_h(c, a, b, n);
  return morvel_float_mul_k(c, a, b, n);
}
