// Power series and exponent splits on fixed-point arrays, shared by the
// decimal input and output.
#pragma once

#include <cstdint>

#include "kernels/settings/limits.h"

namespace lumval::detail {

// T = T * y over l <= kArrayWords words, exactly as morvel_array_mul(T, T, y, l)
// gives it, for a term T whose words 0 .. f-1 are zero (1 <= f < l), at the
// cost of the products of its l - f nonzero words only. T and y must be
// followed by kSeriesPad zero words.
void series_product(std::uint64_t *T, const std::uint64_t *y, std::int64_t l, std::int64_t f);

// S = exp(y) over l words (fixed point, 0 <= y < ln 10) by its power series:
// T = y, S = 1 + y, then T = T * y, T = T / k (with a first-nonzero counter
// that is moved back when the product fills the word before it) and S = S + T
// for k = 2, 3, ... until the term is zero. T is scratch; y and T must have
// room for kSeriesPad words after their last word, which are zeroed here;
// S, y and T must not overlap.
void exp_series(std::uint64_t *S, std::uint64_t *y, std::uint64_t *T, std::int64_t l);

// Splits v * c, for a fixed-point constant c >= 0 (only its first l words are
// read) and |v| c below 2^63, into E = floor(v c), which is returned, and
// phi = v c - E, 0 <= phi < 1, which W (l words) receives as a fixed-point
// array with integer word 0: W = |v| c (morvel_array_imul), and for v < 0,
// E = ~W0 and phi = 1 - (W's fraction), the fraction words complemented and
// one added at word l-1 with the carry running upward.
std::int64_t split_scaled(std::int64_t v, const std::uint64_t *c, std::int64_t l, std::uint64_t *W);

}  // namespace lumval::detail
