// Crossover sizes between the product methods, measured on the build machine
// by tools/tune_products (which rewrites this file). Every method gives the
// same bits; these sizes decide speed only.
#pragma once

#include <cstdint>

namespace lumval {

// The schoolbook products take the IFMA kernel (where the processor has it)
// when the shorter operand has kIfmaMinWords words or more and the operands
// kIfmaMinProducts word products or more; squares from kIfmaSquareWords
// words (the row kernel forms each product of two words once).
inline constexpr std::int64_t kIfmaMinWords = 4;
inline constexpr std::int64_t kIfmaMinProducts = 196;
inline constexpr std::int64_t kIfmaSquareWords = 26;

// The Karatsuba engine's base case takes one Karatsuba step over schoolbook
// halves for pieces of this many words or more (up to its 40); squares
// from their own size.
inline constexpr std::int64_t kBaseSplitWords = 1099511627776;
inline constexpr std::int64_t kBaseSplitSquareWords = 1099511627776;
// The same where the schoolbook products run on the rows (no IFMA).
inline constexpr std::int64_t kBaseSplitRowsWords = 24;
inline constexpr std::int64_t kBaseSplitRowsSquareWords = 36;

// Exact products of this many words or more take Toom-3 on top of the
// Karatsuba engine (at most kToomLevels levels of it).
inline constexpr std::int64_t kToom3Words = 150;

// Exact products of this many words or more take Toom-4 (before Toom-3).
inline constexpr std::int64_t kToom4Words = 220;

// Exact products of this many words or more take Toom-6, and Toom-8 (before
// the methods above); squares from their own sizes.
inline constexpr std::int64_t kToom6Words = 900;
inline constexpr std::int64_t kToom8Words = 1500;
inline constexpr std::int64_t kToom6SquareWords = 1300;
inline constexpr std::int64_t kToom8SquareWords = 1099511627776;

// High-half sums of kMuldersWords columns or more take an exact square block
// and two triangles; narrower ones split into halves. The block's share of
// the k + 2 words of a sum of k + 1 columns is kMuldersPercent[i] per cent in
// the band of kMuldersBandWords[i] columns up to the next edge. The same for
// a square, with its own figures.
inline constexpr std::int64_t kMuldersBands = 6;
inline constexpr std::int64_t kMuldersBandWords[kMuldersBands] = {1, 64, 128, 256, 384, 512};
inline constexpr std::int64_t kMuldersWords = 27;
inline constexpr std::int64_t kMuldersPercent[kMuldersBands] = {80, 80, 55, 70, 60, 80};
inline constexpr std::int64_t kMuldersSquareWords = 720;
inline constexpr std::int64_t kMuldersSquarePercent[kMuldersBands] = {50, 55, 55, 55, 55, 50};

// The exact kernels of numbers and fixed-point arrays read their words off a
// high-half sum from kShortProductWords words up, where it proves them, with
// a top block of kShortPercent (kShortSquarePercent for a square) per cent of
// its width.
inline constexpr std::int64_t kShortProductWords = 100;
inline constexpr std::int64_t kShortPercent = 70;
inline constexpr std::int64_t kShortSquarePercent = 55;

}  // namespace lumval
