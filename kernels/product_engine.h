// The exact products behind the multiplication kernels. Internal to the
// library.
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
// base case; the top level is always split.
//
// high_half_product: the exact sum of every partial product x[i] * y[j] with
// i + j <= k, and of the high words of those with i + j = k + 1, laid out as
// k + 2 words (the high word of x[0] * y[0] in word 0). It is the truncated
// product of both multiplications of this library with the high-half
// product: for numbers k = n - 1, for fixed-point arrays k = n. Its scratch is
// bounded whatever n: the largest piece is one Karatsuba product of at most
// 512-word operands (under 40 KB of stack in all).
#pragma once

#include "word.h"

namespace lumval::detail {

inline constexpr i64 kEngineBaseWords = 40;

// The multiplications of numbers and of fixed-point arrays take the high-half
// product up to this many words, the exact Karatsuba product above.
inline constexpr i64 kHighHalfMaxWords = 719;

// Words of workspace engine_product needs for s-word operands: 7m with m the
// size rounded up to even. The product ends in its words 0 .. 2s-1.
constexpr i64 engine_workspace_words(i64 s) { return 7 * (s + (s & 1)); }

// ws[0 .. 2s-1] = x[0 .. s-1] * y[0 .. s-1] exactly; s >= 1; ws has
// engine_workspace_words(s) words and overlaps neither operand.
void engine_product(u64 *ws, const u64 *x, const u64 *y, i64 s);

// t[0 .. k+1] = the high-half sum above of x[0 .. n-1] and y[0 .. n-1];
// k >= 0, n >= 1; t overlaps neither operand.
void high_half_product(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k);

}  // namespace lumval::detail
