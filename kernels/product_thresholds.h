// Crossover sizes between the product methods, measured on the build machine
// by tools/tune_products (which rewrites this file). Every method gives the
// same bits; these sizes decide speed only.
#pragma once

#include <cstdint>

namespace lumval {

// The Karatsuba engine's base case takes one Karatsuba step over schoolbook
// halves for pieces of this many words or more (up to its 40); squares
// from their own size.
inline constexpr std::int64_t kBaseSplitWords = 24;
inline constexpr std::int64_t kBaseSplitSquareWords = 36;

// Exact products of this many words or more take Toom-3 on top of the
// Karatsuba engine (at most kToomLevels levels of it).
inline constexpr std::int64_t kToom3Words = 150;

// Exact products of this many words or more take Toom-4 (before Toom-3).
inline constexpr std::int64_t kToom4Words = 700;

// Exact products of this many words or more take Toom-6, and Toom-8 (before
// the methods above); squares from their own sizes.
inline constexpr std::int64_t kToom6Words = 900;
inline constexpr std::int64_t kToom8Words = 1500;
inline constexpr std::int64_t kToom6SquareWords = 1300;
inline constexpr std::int64_t kToom8SquareWords = 1099511627776;

// High-half sums of kMuldersWords columns or more take an exact square block
// of kMuldersPercent per cent of their width and two triangles; narrower ones
// split into halves. The same for a square, with its own figures.
inline constexpr std::int64_t kMuldersWords = 41;
inline constexpr std::int64_t kMuldersPercent = 65;
inline constexpr std::int64_t kMuldersSquareWords = 720;
inline constexpr std::int64_t kMuldersSquarePercent = 60;

}  // namespace lumval
