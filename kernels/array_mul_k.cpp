// Exact product of two fixed-point arrays, rounded to nearest (ties to even)
// on the words below the result: read off a short product where its bound
// decides the rounding (short_product.h), else from the full exact product
// (the Karatsuba engine, Toom above it).
#include "kernels/products/engine.h"
#include "kernels/products/short_product.h"
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

// c = p[1 .. n], plus one unit of its last word when `up`; a carry out of the
// integer word has nowhere to go and is dropped. Returns p[0].
template <class W>
LUMVAL_ALWAYS_INLINE u64 finish(u64 *c, u64 *p, i64 n, bool up) {
  if (up) W::add_1(p + 1, p + 1, n, 1);
  words::copy(c, p + 1, n);
  return p[0];
}

// The rounding from the short product, where it decides it: from exact
// words as the full product rounds; from a close sum, where p[n+1] lies in
// [t[n+1], t[n+1] + slack], up when t[n+1] is above one half, and so at one
// half with p[n] odd (a tie or above it), not when t[n+1] + slack is below
// one half; anything else is left undecided. False, with nothing written,
// there. A frame of its own, gone before the full product's workspace is
// taken.
template <class W>
[[gnu::noinline]] bool short_mul(u64 *c, const u64 *a, const u64 *b, i64 n, u64 *top) {
  u64 t[short_top_words(n)];
  const ShortTop st = short_top<W>(t, a, b, n);
  if (st.kind == Top::unknown) return false;
  const u64 below = t[n + 1];
  const bool odd = (t[n] & 1u) != 0;
  const bool up = exact_rounds_up(below, st.rest, odd);
  if (st.kind == Top::close && !up && below + st.slack >= kHalf) return false;
  *top = finish<W>(c, t, n, up);
  return true;
}

template <class W>
[[gnu::noinline]] u64 full_mul(u64 *c, const u64 *a, const u64 *b, i64 n) {
  u64 p[exact_workspace_words(n)];  // product words 0 .. 2n-1 first
  exact_product<W>(p, a, b, n);
  // at width 1 the product has no word below the result to round on
  const bool up = n >= 2 && exact_rounds_up(p[n + 1], words::any_nonzero(p + n + 2, n - 2), (p[n] & 1u) != 0);
  return finish<W>(c, p, n, up);
}

template <class W>
u64 mul_k(u64 *c, const u64 *a, const u64 *b, i64 n, ExactWay way, bool *proved) {
  return exact_by_way(
      n, way, proved, [=](u64 *r) { return short_mul<W>(c, a, b, n, r); }, [=] { return full_mul<W>(c, a, b, n); });
}

}  // namespace

bool array_mul_k_way(u64 *c, const u64 *a, const u64 *b, i64 n, ExactWay way, u64 *r) {
  bool proved = true;
  *r = LUMVAL_WITH_WORDS(mul_k, c, a, b, n, way, &proved);
  return proved;
}

}  // namespace lumval::detail

extern "C" uint64_t morvel_array_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  using namespace lumval::detail;
  if (n < kMinPrecision) return 0;  // no words: nothing is read or written
  bool proved = true;
  return LUMVAL_WITH_WORDS(mul_k, c, a, b, n, ExactWay::either, &proved);
}
