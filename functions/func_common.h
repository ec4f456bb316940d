// Shared pieces of the elementary functions: the few word loops they run on
// fixed-point arrays and numbers. Internal to the library.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernels/settings/limits.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"

namespace lumval::func {

// Exponent words of one and two.
inline constexpr u64 kOne = kBias;
inline constexpr u64 kTwo = kBias + 1;

// Unbiased exponent of a number's exponent word (sign ignored).
constexpr i64 unbiased(u64 e) { return static_cast<i64>(exp_field(e)) - static_cast<i64>(kBias); }

// ---- word loops on fixed-point arrays ------------------------------------------

// d = 1 as a fixed-point array of w words, or as a number of precision w-1.
inline void set_array_one(u64 *d, i64 w) {
  d[0] = 1;
  words::fill(d + 1, w - 1, 0);
}
inline void set_number_one(u64 *d, i64 n) {
  d[0] = kOne;
  words::fill(d + 1, n, 0);
}

// a = a << 1 over w >= 1 words: bit 63 of word i+1 enters bit 0 of word i, a
// zero enters at the bottom, bit 63 of word 0 is lost.
inline void shift_left_1(u64 *a, i64 w) { words::Ref::lshift(a, a, w, 1); }

// d = s >> 1 over w >= 1 words (d may be s): bit 0 of word i-1 enters bit 63
// of word i, a zero enters at the top; the bit shifted out of word w-1 is
// lost.
inline void shift_right_1(u64 *d, const u64 *s, i64 w) { words::Ref::rshift(d, s, w, 1); }

// d = 1 - (fraction of s) over w >= 1 words, exactly: the fraction words
// complemented and one unit of word w-1 added, the carry reaching word 0 for a
// zero fraction. d may be s.
inline void one_minus_fraction(u64 *d, const u64 *s, i64 w) {
  d[0] = 0;
  std::transform(s + 1, s + w, d + 1, [](u64 x) { return ~x; });
  words::Ref::add_1(d, d, w, 1);
}

}  // namespace lumval::func
