// The exact product of numbers, with an exact guard word: read off a short
// product where its bound proves the words (short_product.h), else from the
// full exact product (the Karatsuba engine, Toom above it).
#include "kernels/mul_common.h"
#include "kernels/products/engine.h"
#include "kernels/products/short_product.h"
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

// Everything after p[0 .. n], the fraction words 1 .. n+1 of A * B, with
// `sticky` telling whether any word below them is nonzero. p[0 .. n-1] is
// overwritten.
template <class W>
LUMVAL_ALWAYS_INLINE u64 finish(u64 *c, const u64 *a, const u64 *b, u64 *p, i64 n, bool sticky) {
  const u64 carry = significand_sum<W>(p, a + 1, b + 1, n);
  const u64 out = normalise<W>(c + 1, p, carry, n);
  const u64 next = p[n];
  u64 g;
  if (carry == 0) {
    g = next | (sticky ? 1u : 0u);
  } else {
    g = (out << 63) | (next >> 1) | ((sticky || (next & 1u) != 0) ? 1u : 0u);
  }
  return finish_exponent(c, a[0], b[0], carry != 0, g);
}

// The words from the short product, where it proves them: p[0 .. n] and
// whether a word below is nonzero, which a close sum proves only through a
// nonzero word n + 1. False, with nothing written, elsewhere. A frame of its
// own, gone before the full product's workspace is taken.
template <class W>
[[gnu::noinline]] bool short_mul(u64 *c, const u64 *a, const u64 *b, i64 n, u64 *g) {
  u64 t[short_top_words(n)];
  const ShortTop top = short_top<W>(t, a + 1, b + 1, n);
  if (top.kind == Top::unknown || (top.kind == Top::close && t[n + 1] == 0)) return false;
  *g = finish<W>(c, a, b, t, n, t[n + 1] != 0 || top.rest);
  return true;
}

template <class W>
[[gnu::noinline]] u64 full_mul(u64 *c, const u64 *a, const u64 *b, i64 n) {
  // p[0 .. 2n-1]: the fraction words 1 .. 2n of A * B
  u64 p[exact_workspace_words(n)];
  exact_product<W>(p, a + 1, b + 1, n);
  return finish<W>(c, a, b, p, n, words::any_nonzero(p + n + 1, n - 1));
}

template <class W>
u64 mul_k(u64 *c, const u64 *a, const u64 *b, i64 n, ExactWay way, bool *proved) {
  if (mul_special<MulEntry::karatsuba>(c, a[0], b[0])) return 0;
  return exact_by_way(
      n, way, proved, [=](u64 *r) { return short_mul<W>(c, a, b, n, r); }, [=] { return full_mul<W>(c, a, b, n); });
}

}  // namespace

bool float_mul_k_way(u64 *c, const u64 *a, const u64 *b, i64 n, ExactWay way, u64 *r) {
  bool proved = true;
  *r = LUMVAL_WITH_WORDS(mul_k, c, a, b, n, way, &proved);
  return proved;
}

}  // namespace lumval::detail

extern "C" uint64_t morvel_float_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  using namespace lumval::detail;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  bool proved = true;
  return LUMVAL_WITH_WORDS(mul_k, c, a, b, n, ExactWay::either, &proved);
}
