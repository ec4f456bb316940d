// Shared pieces of the elementary functions: their precision limits, the few
// word loops they run on fixed-point arrays and numbers. Internal to the
// library.
#pragma once

#include <cstdint>

#include "functions/precheck.h"
#include "word.h"

namespace lumval::func {

// The series functions keep fixed-point arrays of n+2 words on the stack.
inline constexpr i64 kMaxPrecision = precheck::kMaxSeriesPrecision;
inline constexpr i64 kMaxArrayWords = kMaxPrecision + 2;
// Mantissa words of the constants that the argument reduction reads: the
// widest working precision of the reduction.
inline constexpr i64 kReductionWords = 1024;

// Exponent words of one and two.
inline constexpr u64 kOne = kBias;
inline constexpr u64 kTwo = kBias + 1;

// Unbiased exponent of a number's exponent word (sign ignored).
constexpr i64 unbiased(u64 e) { return static_cast<i64>(exp_field(e)) - static_cast<i64>(kBias); }

// ---- word loops --------------------------------------------------------------

inline void copy_words(u64 *d, const u64 *s, i64 n) {
  for (i64 i = 0; i < n; ++i) d[i] = s[i];
}

inline void clear_words(u64 *d, i64 n) {
  for (i64 i = 0; i < n; ++i) d[i] = 0;
}

// d = 1 as a fixed-point array of w words, or as a number of precision w-1.
inline void set_array_one(u64 *d, i64 w) {
  d[0] = 1;
  clear_words(d + 1, w - 1);
}
inline void set_number_one(u64 *d, i64 n) {
  d[0] = kOne;
  clear_words(d + 1, n);
}

// a = a << 1 over w words: bit 63 of word i+1 enters bit 0 of word i, a zero
// enters at the bottom, bit 63 of word 0 is lost.
inline void shift_left_1(u64 *a, i64 w) {
  for (i64 i = 0; i < w - 1; ++i) a[i] = (a[i] << 1) | (a[i + 1] >> 63);
  a[w - 1] <<= 1;
}

// d = s >> 1 over w words (d may be s): bit 0 of word i-1 enters bit 63 of
// word i, a zero enters at the top; the bit shifted out of word w-1 is lost.
inline void shift_right_1(u64 *d, const u64 *s, i64 w) {
  for (i64 i = w - 1; i >= 1; --i) d[i] = (s[i] >> 1) | (s[i - 1] << 63);
  d[0] = s[0] >> 1;
}

// d = 1 - (fraction of s) over w words, exactly: the fraction words
// complemented and one unit of word w-1 added, the carry reaching word 0 for a
// zero fraction. d may be s.
inline void one_minus_fraction(u64 *d, const u64 *s, i64 w) {
  d[0] = 0;
  for (i64 i = 1; i < w; ++i) d[i] = ~s[i];
  for (i64 i = w - 1; i >= 0 && ++d[i] == 0; --i) {
  }
}

}  // namespace lumval::func
