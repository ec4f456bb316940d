// The exact products behind the multiplication kernels, and the rules shared
// by every product of fixed-point arrays. Internal to the library.
//
// All word vectors are stored most significant word first.
//
// engine_product: the exact 2s-word product of two s-word integers by
// Karatsuba's method, run as a loop over an explicit stack of level frames
// and a word of 2-bit states (no recursion, no heap). Each level of size s
// splits into h = ceil(s/2) high and l = floor(s/2) low words and keeps, from
// its destination D in the workspace:
//   D[0 .. 2h-1]     P1 = Xhi * Yhi   } together the 2s-word product
//   D[2h .. 2h+2l-1] P2 = Xlo * Ylo   }   once the level is combined
//   D[4h .. 6h-1]    M = |Xhi - Xlo| * |Yhi - Ylo|
//   D[6h .. 8h-1]    P2 widened to 2h words while combining
//   D[12h .. 13h-1]  |Xhi - Xlo|
//   D[13h .. 14h-1]  |Yhi - Ylo|
// Sub-products of kEngineBaseWords words or fewer are done by the schoolbook
// base case; the top level is always split (one word has no halves and is
// one product).
//
// high_half_product: the exact sum of every partial product x[i] * y[j] with
// i + j <= k, and of the high words of those with i + j = k + 1, laid out as
// k + 2 words (the high word of x[0] * y[0] in word 0). It is the truncated
// product of both multiplications of this library with the high-half
// product: for numbers k = n - 1, for fixed-point arrays k = n. Its scratch is
// bounded whatever n: the largest piece is one exact product of at most
// kRectangleWords-word operands (under 40 KB of stack in all).
#pragma once

#include "kernels/products/thresholds.h"
#include "kernels/products/toom.h"
#include "kernels/settings/limits.h"
#include "kernels/words/scalar.h"

namespace lumval::detail {

// Words of workspace engine_product needs for s-word operands: 7m with m the
// size rounded up to even. The product ends in its words 0 .. 2s-1.
constexpr i64 engine_workspace_words(i64 s) { return 7 * (s + (s & 1)); }

static_assert(kBaseSplitWords >= 8 && kBaseSplitSquareWords >= 8 && kBaseSplitRowsWords >= 8 &&
                  kBaseSplitRowsSquareWords >= 8,
              "a split base case lays out its halves as a level does");
static_assert(kToom3Words >= 8, "Toom-3 splits operands of 8 words or more");
static_assert(kToom4Words >= toom::kToom4MinWords, "Toom-4 needs room for its evaluations");
static_assert(kToom6Words >= toom::kToomMinWords<6> && kToom8Words >= toom::kToomMinWords<8> &&
                  kToom6SquareWords >= toom::kToomMinWords<6> && kToom8SquareWords >= toom::kToomMinWords<8>,
              "Toom-6 and Toom-8 need a top piece and room for their evaluations");

// Words of workspace exact_product needs for s-word operands, with up to
// `levels` levels of Toom-3, -4, -6 or -8 above the engine: the larger need
// of the methods a product and a square of s words take. Never more than
// engine_workspace_words(s) (the tests check it).
constexpr i64 exact_workspace_words(i64 s, int levels = kToomLevels) {
  const auto sub = [levels](i64 m) { return exact_workspace_words(m, levels - 1); };
  const auto need = [s, levels, sub](i64 toom8, i64 toom6) {
    if (levels > 0 && s >= toom8) return toom::toom_r_workspace_words<8>(s, sub);
    if (levels > 0 && s >= toom6) return toom::toom_r_workspace_words<6>(s, sub);
    if (levels > 0 && s >= kToom4Words) return toom::toom4_workspace_words(s, sub);
    if (levels > 0 && s >= kToom3Words) return toom::toom3_workspace_words(s, sub);
    return engine_workspace_words(s);
  };
  const i64 product = need(kToom8Words, kToom6Words), square = need(kToom8SquareWords, kToom6SquareWords);
  return product > square ? product : square;
}

// ws[0 .. 2s-1] = x[0 .. s-1] * y[0 .. s-1] exactly; s >= 1; ws has
// engine_workspace_words(s) words and overlaps neither operand. W is the set
// of word primitives (kernels/words/primitives.h); the form without it takes the processor's.
template <class W>
void engine_product(u64 *ws, const u64 *x, const u64 *y, i64 s);
void engine_product(u64 *ws, const u64 *x, const u64 *y, i64 s);

// ws[0 .. 2s-1] = x * y exactly, by Toom-8 from kToom8Words words up, Toom-6
// from kToom6Words (squares: kToom8SquareWords, kToom6SquareWords), Toom-4
// from kToom4Words, Toom-3 from kToom3Words and the engine below; ws has
// exact_workspace_words(s) words and overlaps neither operand. Same bits as
// engine_product, faster on long operands.
template <class W>
void exact_product(u64 *ws, const u64 *x, const u64 *y, i64 s);
void exact_product(u64 *ws, const u64 *x, const u64 *y, i64 s);

// t[0 .. k+1] = the high-half sum above of x[0 .. n-1] and y[0 .. n-1];
// k >= 0, n >= 1; t overlaps neither operand.
template <class W>
void high_half_product(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k);
void high_half_product(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k);

// The block of a high-half sum of column bound k that takes `percent` per
// cent of its k + 2 words, at least half of them, at most kRectangleWords
// (its scratch is that of the largest rectangle).
constexpr i64 share_words(i64 k, i64 percent) {
  const i64 p = ((k + 2) * percent + 99) / 100;
  const i64 q = 2 * p >= k + 2 ? p : (k + 3) / 2;
  return q < kRectangleWords ? q : kRectangleWords;
}

// The band of widths of a high-half sum of `columns` columns: the last i
// with kMuldersBandWords[i] <= columns.
constexpr i64 mulders_band(i64 columns) {
  i64 band = 0;
  while (band + 1 < kMuldersBands && kMuldersBandWords[band + 1] <= columns) ++band;
  return band;
}

// The block's share in per cent of a high-half sum of column bound k (of two
// operands, or of one by itself): that of the band of its k + 1 columns.
constexpr i64 mulders_percent(i64 k, bool square = false) {
  return (square ? kMuldersSquarePercent : kMuldersPercent)[mulders_band(k + 1)];
}

// high_half_product with a block of p words at the top level (0 for the
// split into halves; a p the top level cannot take also splits into halves),
// the levels below as usual, for the tuner and the tests.
template <class W>
void high_half_split(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k, i64 p);

// high_half_product with a block of p words at the top level that may pass
// kRectangleWords (its exact product then takes exact_workspace_words(p)
// words of stack; a p the top level cannot take splits into halves), the
// levels below as usual: for the exact kernels above kHighHalfMaxWords, whose
// stack allows the larger block.
template <class W>
void high_half_block(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k, i64 p);

// ws[0 .. 2s-1] = x * y with one level of Toom-3 on top whatever s (s >= 8),
// for the tuner; ws as for exact_product.
template <class W>
void toom3_product(u64 *ws, const u64 *x, const u64 *y, i64 s);
// The same with one level of Toom-4 on top (s >= toom::kToom4MinWords).
template <class W>
void toom4_product(u64 *ws, const u64 *x, const u64 *y, i64 s);
// The same with one level of Toom-6 or Toom-8 (R) on top (s >=
// toom::kToomMinWords<R>).
template <class W, int R>
void toom_r_product(u64 *ws, const u64 *x, const u64 *y, i64 s);

// ---- products of fixed-point arrays ------------------------------------------

// morvel_array_mul (and morvel_float_mul) take the high-half estimate at n
// words, else the exact product: the Windows flavour always takes it.
constexpr bool product_takes_estimate(i64 n) { return flavour_windows || n <= kHighHalfMaxWords; }

// The estimate of an array product rounds up when its word below the result
// reaches one half (no tie rule).
constexpr bool estimate_rounds_up(u64 below) { return below >= kHalf; }

// The exact array product rounds to nearest, ties to even: `below` is the
// word below the result, `rest` whether any word under it is nonzero, `odd`
// whether the result's last word is odd.
constexpr bool exact_rounds_up(u64 below, bool rest, bool odd) {
  return below > kHalf || (below == kHalf && (rest || odd));
}

}  // namespace lumval::detail
