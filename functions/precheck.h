// Domain tests of the elementary functions that end the process on a bad
// argument. Each returns true when the function accepts its arguments; the C
// routines ask it before they write their message and exit, and the gateways
// ask it first to refuse such arguments without ending the session. The
// precision and integer arguments are taken as the routine reads them (after
// lumval::outer_int). Header-only; reads at most the n+1 words of a number.
#pragma once

#include <cstdint>

namespace lumval::precheck {

namespace detail {

inline constexpr std::uint64_t kSign = 0x8000000000000000ull;
inline constexpr std::uint64_t kField = 0x7FFFFFFFFFFFFFFFull;
inline constexpr std::uint64_t kBias = 0x3FFFFFFFFFFFFFFFull;

// True when the finite or infinite number y of precision n is an integer (a
// zero, or no nonzero mantissa bit below the binary point; an exponent of 64n
// or more, infinity included, leaves none).
inline bool is_integer(const std::uint64_t *y, std::int64_t n) {
  const std::uint64_t field = y[0] & kField;
  if (field == 0) return true;
  if (field < kBias) return false;  // 0 < |y| < 1
  const std::uint64_t e = field - kBias;
  if (e >= 64 * static_cast<std::uint64_t>(n)) return true;
  const std::int64_t j = 1 + static_cast<std::int64_t>(e / 64);  // word holding the binary point
  const unsigned above = static_cast<unsigned>(e % 64);           // its bits above the point
  if ((above == 0 ? y[j] : y[j] << above) != 0) return false;
  for (std::int64_t i = j + 1; i <= n; ++i) {
    if (y[i] != 0) return false;
  }
  return true;
}

}  // namespace detail

// morvel_float_log: x > 0 (the exponent word, read as signed, is positive);
// +0, -0, every negative number and -infinity are refused.
inline bool log_ok(const std::uint64_t *x) { return static_cast<std::int64_t>(x[0]) > 0; }

// morvel_float_pow: a negative base (sign bit set, not a zero) needs an
// integer exponent y. A zero base is accepted with any y.
inline bool pow_ok(const std::uint64_t *x, const std::uint64_t *y, std::int64_t n) {
  const bool negative_base = (x[0] & detail::kSign) != 0 && (x[0] & detail::kField) != 0;
  return !negative_base || detail::is_integer(y, n);
}

// morvel_float_pow_long: a zero base (either sign) needs e > 0.
inline bool pow_long_ok(const std::uint64_t *x, std::int64_t e) {
  return (x[0] & detail::kField) != 0 || e > 0;
}

// morvel_float_asin: |x| <= 1.
inline bool asin_ok(const std::uint64_t *x, std::int64_t n) {
  const std::uint64_t field = x[0] & detail::kField;
  if (field < detail::kBias) return true;
  if (field > detail::kBias) return false;  // |x| >= 2, infinity included
  for (std::int64_t i = 1; i <= n; ++i) {
    if (x[i] != 0) return false;
  }
  return true;  // x = 1 or -1
}

}  // namespace lumval::precheck
