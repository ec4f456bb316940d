// Power series on fixed-point arrays, shared by the decimal input and output.
#pragma once

#include <cstdint>

namespace lumval::detail {

// Longest fixed-point array the conversions use: l = n+2 <= 1024, n <= 1022.
inline constexpr std::int64_t kArrayWords = 1024;

// Zero words an array must carry after its last word for series_product.
inline constexpr std::int64_t kSeriesPad = 4;

// T = T * y over l <= kArrayWords words, exactly as morvel_array_mul(T, T, y, l)
// gives it, for a term T whose words 0 .. f-1 are zero (1 <= f < l), at the
// cost of the products of its l - f nonzero words only. T and y must be
// followed by kSeriesPad zero words.
void series_product(std::uint64_t *T, const std::uint64_t *y, std::int64_t l, std::int64_t f);

// S = exp(y) over l words (fixed point, 0 <= y < ln 10) by its power series:
// T = y, S = 1 + y, then T = T * y, T = T / k (with a first-nonzero counter
// that is moved back when the product fills the word before it) and S = S + T
// for k = 2, 3, ... until the term is zero. T is scratch; y and T must be
// followed by kSeriesPad zero words (T's are written here); S, y and T must
// not overlap.
void exp_series(std::uint64_t *S, const std::uint64_t *y, std::uint64_t *T, std::int64_t l);

}  // namespace lumval::detail
