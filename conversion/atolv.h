// Internal pieces of the decimal input that the decimal output reuses.
#pragma once

#include <cstdint>

namespace lumval::detail {

// S = exp(y) over l words (fixed point, 0 <= y < 1) by its power series:
// T = y, S = 1 + y, then T = T * y / k and S = S + T for k = 2, 3, ... until
// the term is zero, with a first-nonzero counter for the divisions.
// T is scratch of l words; S, y and T must not overlap.
void exp_series(std::uint64_t *S, const std::uint64_t *y, std::uint64_t *T, std::int64_t l);

// Power of ten: 10^N = 2^E * S with E an integer and 1 <= S < 2 over l words
// (l <= 1024): N log2 10 = E + phi with 0 <= phi < 1 from the log_2_10
// table, then S = exp(phi ln 2). W, y and T are scratch of l words each.
// |N| must stay below 2^61 (then E fits in 64 bits).
void morvel_convert_pow10(std::int64_t N, std::int64_t l, std::uint64_t *S, std::int64_t &E, std::uint64_t *W,
                          std::uint64_t *y, std::uint64_t *T);

}  // namespace lumval::detail
