// High-half product of two fixed-point arrays: columns 0 .. n in full and the
// high words of column n+1, rounded up on the word below the result when that
// estimate reaches one half.
#include "lumval.h"
#include "mul_rows.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;
using namespace lumval::detail;

extern "C" uint64_t morvel_array_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  u64 e[n + 2];  // estimate of product words 0 .. n+1
  high_half_product(e, a, b, n, n);
  // one unit of the last word when the word below is at least one half; a
  // carry out of the integer word has nowhere to go and is dropped
  if (e[n + 1] >= kSign) add_1(e + 1, n, 1);
  for (i64 k = 0; k < n; ++k) c[k] = e[k + 1];
  return e[0];
}
