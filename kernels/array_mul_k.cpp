// Exact product of two fixed-point arrays by the Karatsuba engine, rounded to
// nearest (ties to even) on the words below the result.
#include "lumval.h"
#include "mul_rows.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;
using namespace lumval::detail;

extern "C" uint64_t morvel_array_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  if (n < 1) return 0;  // no words: nothing is read or written
  u64 p[engine_workspace_words(n)];  // product words 0 .. 2n-1 first
  engine_product(p, a, b, n);
  // at width 1 the product has no word below the result to round on
  const u64 below = n >= 2 ? p[n + 1] : 0;
  bool up = below > kSign;
  if (below == kSign) {
    u64 rest = 0;
    for (i64 k = n + 2; k < 2 * n; ++k) rest |= p[k];
    up = rest != 0 || (p[n] & 1u) != 0;
  }
  // a carry out of the integer word has nowhere to go and is dropped
  if (up) add_1(p + 1, n, 1);
  for (i64 k = 0; k < n; ++k) c[k] = p[k + 1];
  return p[0];
}
