// Exact product of two fixed-point arrays (the Karatsuba engine, Toom-3 above
// it), rounded to nearest (ties to even) on the words below the result.
#include "cpu.h"
#include "lumval.h"
#include "lumval_limits.h"
#include "product_engine.h"
#include "word.h"
#include "words.h"

namespace lumval::detail {
namespace {

template <class W>
u64 mul_k(u64 *c, const u64 *a, const u64 *b, i64 n) {
  u64 p[exact_workspace_words(n)];  // product words 0 .. 2n-1 first
  exact_product<W>(p, a, b, n);
  // at width 1 the product has no word below the result to round on
  const bool up = n >= 2 && exact_rounds_up(p[n + 1], words::any_nonzero(p + n + 2, n - 2), (p[n] & 1u) != 0);
  // a carry out of the integer word has nowhere to go and is dropped
  if (up) W::add_1(p + 1, p + 1, n, 1);
  words::copy(c, p + 1, n);
  return p[0];
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_array_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // no words: nothing is read or written
  return LUMVAL_WITH_WORDS(detail::mul_k, c, a, b, n);
}
