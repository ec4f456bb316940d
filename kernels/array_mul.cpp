// Product of two fixed-point arrays: the high-half product up to
// kHighHalfMaxWords words, the exact Karatsuba product above.
#include "kernels/products/engine.h"
#include "kernels/settings/limits.h"
#include "lumval.h"

extern "C" uint64_t morvel_array_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // no words: nothing is read or written
  if (detail::product_takes_estimate(n)) return morvel_array_mul_h(c, a, b, n);
  return morvel_array_mul_k(c, a, b, n);
}
