// The domain tests of the elementary functions that end the process on a
// refused argument, as status-returning checks: each function calls its test
// before writing its message and exiting, and a caller that must not end the
// process (a MATLAB gateway) calls the same test to refuse the argument
// first. The functions' other bounds, their precisions (1 ..
// kMaxBufferedPrecision) and the reciprocal table's kReciprocalRows rows, are
// the library's limits, included here. Internal to the library.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernels/settings/flavour.h"
#include "kernels/settings/limits.h"

namespace lumval::domain_checks {

// morvel_float_sqrt refuses a number whose sign bit is set: every negative
// number, -infinity and -0.
constexpr bool sqrt_domain_error(const std::uint64_t *x) { return (x[0] >> 63) != 0; }

// morvel_float_fmod refuses a zero divisor of either sign.
constexpr bool fmod_domain_error(const std::uint64_t *y) { return (y[0] << 1) == 0; }

// morvel_float_log refuses x <= 0: the exponent word read as signed is zero
// or negative (+0, -0, every negative number, -infinity).
constexpr bool log_domain_error(const std::uint64_t *x) { return static_cast<std::int64_t>(x[0]) <= 0; }

// morvel_float_asin refuses |x| > 1 (infinities included). Reads the n
// mantissa words only for an exponent of one. n (and the e of the integer
// power below) as the caller passes it: read as the function reads it.
constexpr bool asin_domain_error(const std::uint64_t *x, std::int64_t n) {
  n = outer_int(n);
  constexpr std::uint64_t one = 0x3FFFFFFFFFFFFFFFull;
  const std::uint64_t field = x[0] & 0x7FFFFFFFFFFFFFFFull;
  if (field != one) return field > one;
  return n > 0 && std::any_of(x + 1, x + n + 1, [](std::uint64_t w) { return w != 0; });
}

// True when y, of precision n, is an integer: a zero, or no nonzero mantissa
// bit below its binary point (an exponent of 64n or more leaves none, so
// infinities count as integers, and even ones).
constexpr bool is_integer(const std::uint64_t *y, std::int64_t n) {
  constexpr std::uint64_t one = 0x3FFFFFFFFFFFFFFFull;
  const std::uint64_t field = y[0] & 0x7FFFFFFFFFFFFFFFull;
  if (field == 0) return true;
  if (field < one) return false;  // 0 < |y| < 1
  const std::uint64_t e = field - one;
  if (e >= 64 * static_cast<std::uint64_t>(n)) return true;
  const std::int64_t j = 1 + static_cast<std::int64_t>(e / 64);  // the word holding the binary point
  const unsigned above = static_cast<unsigned>(e % 64);          // its bits above the point
  if ((above == 0 ? y[j] : y[j] << above) != 0) return false;
  return std::none_of(y + j + 1, y + n + 1, [](std::uint64_t w) { return w != 0; });
}

// A base that morvel_float_pow takes as negative: the sign bit set, not a
// zero. (Its result may then not share storage with x.)
constexpr bool negative_base(const std::uint64_t *x) { return (x[0] >> 63) != 0 && (x[0] << 1) != 0; }

// morvel_float_pow refuses a negative base with a y that is not an integer.
// A zero base is accepted with any y.
constexpr bool pow_domain_error(const std::uint64_t *x, const std::uint64_t *y, std::int64_t n) {
  n = outer_int(n);
  return negative_base(x) && !is_integer(y, n);
}

// morvel_float_pow_long refuses a zero base (either sign) with e <= 0.
constexpr bool pow_long_domain_error(const std::uint64_t *x, std::int64_t e) {
  return (x[0] << 1) == 0 && outer_int(e) <= 0;
}

}  // namespace lumval::domain_checks
