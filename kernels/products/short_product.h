// The top words of an exact product, read off a short product where a bound
// proves them. Internal to the library.
//
// x and y have n words each (most significant first) and p[0 .. 2n-1] is
// their exact product. short_top forms t[0 .. n+1], the high-half sum of
// column bound n (engine.h): every x[i] * y[j] with i + j <= n in
// full and the high words of those with i + j = n + 1, the high word of a
// pair on word i + j and its low word on i + j + 1. In units of t's last
// word the part it leaves out is
//   L = sum over i + j = n + 1 of lo(x[i] * y[j]) / 2^64
//     + sum over i + j >= n + 2 of x[i] * y[j] * 2^(64 (n - i - j)),
// and p[0 .. n+1] = t + floor(L) as (n + 2)-word integers. Each low word of
// column n + 1 adds less than 1, and so does each product of column n + 2;
// the columns from n + 3 on, of at most n pairs each, add less than
// n / (2^64 - 1) < 1 together. With N(c) the number of pairs of column c,
// L < N(n + 1) + N(n + 2) + 1, and so
//   t <= p[0 .. n+1] <= t + E,   E = N(n + 1) + N(n + 2)  (2n - 5 from n = 4).
// When t[n+1] + E < 2^64 no carry of floor(L) gets past t[n+1]: then
// p[0 .. n] = t[0 .. n] and t[n+1] <= p[n+1] <= t[n+1] + E (a nonzero t[n+1]
// proves p[n+1] nonzero). Otherwise nothing is proven.
//
// Operands with zero words at their end: with lx and ly the words up to the
// last nonzero one of each, every nonzero pair has i + j <= lx + ly - 2.
// When lx + ly <= n + 2 all of them lie in the full columns: t is then
// p[0 .. n+1] itself and every word below it is zero. short_top forms it
// there as the exact product of the lx and ly words, which costs less than
// the sum, and so also where the shorter of them has at most n / 2 words (a
// short decimal or an integer times a full number): that product of lx + ly
// words gives p[0 .. n+1] and the words below, from pieces of the shorter
// one's size.
#pragma once

#include "kernels/products/engine.h"
#include "kernels/products/thresholds.h"
#include "kernels/words/scalar.h"

namespace lumval::detail {

// Words of t for operands of n words.
constexpr i64 short_top_words(i64 n) { return n + 2; }

// The top block of the sum for operands of n words: `percent` per cent of
// its n + 2 words, no larger than t and the block's exact product leave room
// for in engine_workspace_words(n) words (exact_workspace_words(p) <=
// 7(p + 1)), so that the short product takes no more stack than the full
// one. high_half_block splits a block that cannot open the sum into halves.
constexpr i64 short_block_words(i64 n, i64 percent) {
  const i64 p = (short_top_words(n) * percent + 99) / 100;
  const i64 most = (engine_workspace_words(n) - short_top_words(n)) / 7 - 1;
  return p < most ? p : most;
}

static_assert(kShortProductWords >= 4, "the bound above counts the pairs of two columns below the last");

// The exact kernels read their words off the short product from
// kShortProductWords words up.
constexpr bool takes_short_product(i64 n) { return n >= kShortProductWords; }

// What short_top proves: `exact`, t[0 .. n+1] = p[0 .. n+1] and `rest`
// tells whether a word below them is nonzero; `close`, p[0 .. n] = t[0 .. n]
// and t[n+1] <= p[n+1] <= t[n+1] + slack; `unknown`, nothing.
enum class Top { exact, close, unknown };

struct ShortTop {
  Top kind;
  u64 slack;
  bool rest;
};

// t[0 .. n+1] as above from x and y (n >= 4 words each); t overlaps
// neither operand. Its stack beside t (the caller's): at most
// engine_workspace_words(n) - short_top_words(n) words, with the frames of
// the products under it (the sum's block with its workspace; or the exact
// product's lx + ly <= 3n/2 + 1 words, a piece and its workspace of at most
// 4n + 8).
template <class W>
ShortTop short_top(u64 *t, const u64 *x, const u64 *y, i64 n);

// The ways an exact kernel can take: the short product where it proves the
// bits and the full exact product elsewhere (what the kernels do), the short
// product alone, the full exact product alone.
enum class ExactWay { either, short_only, full_only };

// The choice of an exact kernel taken `way`: short_mul(&r) tries the short
// product (true, with r, where it proves the words), full_mul() forms the
// full one. *proved becomes false when the short product alone was asked
// for and proves nothing.
template <class Short, class Full>
inline u64 exact_by_way(i64 n, ExactWay way, bool *proved, Short short_mul, Full full_mul) {
  if (way == ExactWay::short_only || (way == ExactWay::either && takes_short_product(n))) {
    u64 r = 0;
    if (short_mul(&r)) return r;
    if (way == ExactWay::short_only) {
      *proved = false;
      return 0;
    }
  }
  return full_mul();
}

// ---- for the tests ------------------------------------------------------------

// morvel_float_mul_k and morvel_array_mul_k the given way, returning the
// guard word or the word above the integer word in *r. With
// ExactWay::short_only (n >= 4) they return false where the short product
// proves nothing, and then write nothing.
bool float_mul_k_way(u64 *c, const u64 *a, const u64 *b, i64 n, ExactWay way, u64 *r);
bool array_mul_k_way(u64 *c, const u64 *a, const u64 *b, i64 n, ExactWay way, u64 *r);

}  // namespace lumval::detail
