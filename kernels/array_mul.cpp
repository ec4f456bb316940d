// Product of two fixed-point arrays: the high-half product up to 719 words,
// the exact Karatsuba product above.
#include "lumval.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;

extern "C" uint64_t morvel_array_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  if (n < 1) return 0;  // no words: nothing is read or written
  if constexpr (flavour_windows) {
    return morvel_array_mul_h(c, a, b, n);
  }
  if (n > detail::kHighHalfMaxWords) return morvel_array_mul_k(c, a, b, n);
  return morvel_array_mul_h(c, a, b, n);
}
