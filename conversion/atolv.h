// Internal pieces of the decimal input that the decimal output reuses.
#pragma once

#include <cstdint>

namespace lumval::detail {

// Power of ten: 10^N = 2^E * S with E an integer and 1 <= S < 2 over l words
// (l <= 1024): N log2 10 = E + phi with 0 <= phi < 1 from the log_2_10
// table, then S = exp(phi ln 2). W is scratch of l words; y and T scratch of
// l + kSeriesPad words (see exp_series).
// |N| must stay below 2^61 (then E fits in 64 bits).
void morvel_convert_pow10(std::int64_t N, std::int64_t l, std::uint64_t *S, std::int64_t &E, std::uint64_t *W,
                          std::uint64_t *y, std::uint64_t *T);

}  // namespace lumval::detail
