// Internal pieces of the decimal output: the digit writer of the formatters
// and the limits of their buffers.
#pragma once

#include <cstdint>

#include "kernels/settings/limits.h"

namespace lumval {

// Writes exactly `digits` decimal digits of the binary fraction of p (a
// fixed-point array of `words` words; its integer word is ignored and
// overwritten), truncated, 19 digits per multiplication by 10^19. Returns the
// address just past the last digit; no NUL is written. Nothing is written
// when digits <= 0. With words < 1 there is no fraction to read: the digits
// are all "0" and p is not touched.
char *lumvt_hex2dec(std::uint64_t *p, std::int64_t words, char *text, std::int64_t digits);

namespace detail {

// The fixed formatter collects the leading digit and p + E10 + 1 more digits
// in a buffer of kTextBytes characters (plus one spare slot in front for a
// carry that runs through the leading digit). When p + E10 + 2 exceeds that
// buffer it collects only this many digits (the leading digit included), does
// not round, and cuts the text after them: sign, digits and point then fit
// kTextBytes with the NUL.
inline constexpr std::int64_t kFixedCutDigits = kTextBytes - 3;

}  // namespace detail
}  // namespace lumval
