// The domain tests of the elementary functions that end the process on a
// refused argument, as status-returning checks: each function calls its test
// before writing its message and exiting, and a caller that must not end the
// process (a MATLAB gateway) calls the same test to refuse the argument
// first. Internal to the library.
#pragma once

#include <cstdint>

namespace lumval::precheck {

// The series functions (exp, sin, cos) work up to this precision: their
// fixed-point arrays of n+2 words live on the stack. Outside 1 .. this value
// they write nothing.
inline constexpr std::int64_t kMaxSeriesPrecision = 1022;

// morvel_float_sqrt refuses a number whose sign bit is set: every negative
// number, -infinity and -0.
constexpr bool sqrt_domain_error(const std::uint64_t *x) { return (x[0] >> 63) != 0; }

// morvel_float_fmod refuses a zero divisor of either sign.
constexpr bool fmod_domain_error(const std::uint64_t *y) { return (y[0] << 1) == 0; }

}  // namespace lumval::precheck
