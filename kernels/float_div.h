// The division's block figures and its test entry. Internal to the library.
#pragma once

#include <cstdint>

namespace lumval::detail {

// Quotient words taken per block: kDivBlockDigits while a block fits, then
// half as many, down to kDivLastBlockDigits. A block works on a window of
// the residual of its digits plus kDivGuardWords words.
inline constexpr std::int64_t kDivBlockDigits = 128;
inline constexpr std::int64_t kDivLastBlockDigits = 64;
inline constexpr std::int64_t kDivGuardWords = 3;

// Divisions of this many words or more take their quotient words in blocks;
// below, every word is one pass over the divisor. A block first fits at
// 3 * kDivLastBlockDigits + kDivGuardWords - 1 words; measured, the blocks
// gain nothing there and 2 to 8 per cent from 260 to 400 words.
inline constexpr std::int64_t kDivBlockWords = 256;

// morvel_float_div with blocks from `block_words` words on (for the tests: a
// huge value gives the word-by-word loop); *uncertain, when given, counts the
// words a block could not settle from its window.
std::uint64_t float_div_blocked_from(std::uint64_t *c, const std::uint64_t *a, const std::uint64_t *b, std::int64_t n,
                                     std::int64_t block_words, std::int64_t *uncertain);

}  // namespace lumval::detail
