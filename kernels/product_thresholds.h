// Crossover sizes between the product methods, measured on the build machine
// by tools/tune_products (which rewrites this file). Every method gives the
// same bits; these sizes decide speed only.
#pragma once

#include <cstdint>

namespace lumval {

// Exact products of this many words or more take Toom-3 on top of the
// Karatsuba engine (at most kToomLevels levels of it).
inline constexpr std::int64_t kToom3Words = 300;

// High-half sums of this many words or more are taken from the exact product
// and a three-column correction (while its workspace fits the stack bound);
// below, from the split into a square product and two smaller triangles.
inline constexpr std::int64_t kHighHalfFullWords = 641;

}  // namespace lumval
