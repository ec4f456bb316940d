// The stack a gateway call may take, and what the library routines take from
// it. The library puts all its scratch on the caller's stack, some of it in
// proportion to the precision; a gateway refuses a call whose scratch would
// pass the budget (lumval:<gateway>:precision) rather than let the host's
// thread overflow.
//
// Every figure is an upper bound in bytes, as a function of the precision n
// (a count, so no figure may wrap: from 2^57 words on they saturate). The
// library's figures are the public header's (lumval_stack_*).
#pragma once

#include <cstdint>

#include "kernels/settings/limits.h"
#include "lumval.h"

namespace lumval::mex::stack {

// One gateway call, from mexFunction down: 1 MiB, well inside the threads
// MATLAB and Octave run a MEX function on (Octave's interpreter thread has
// the process's 8 MiB by default on Linux).
inline constexpr uint64_t budget = uint64_t{1} << 20;

// mexFunction, the frame's checks and the library's entry frames, beyond the
// buffers and scratch counted below.
inline constexpr uint64_t call_frames = 8 * 1024;

// Counts of words from LUMVAL_STACK_HUGE_WORDS on are not precisions any
// storage can hold: their figures are UINT64_MAX.
inline bool huge(uint64_t n) { return n >= static_cast<uint64_t>(LUMVAL_STACK_HUGE_WORDS); }

// A library figure for a precision given as a count.
inline uint64_t at(uint64_t (*figure)(int64_t), uint64_t n) {
  return huge(n) ? UINT64_MAX : figure(static_cast<int64_t>(n));
}

// A product of numbers (morvel_float_mul) or of fixed-point arrays of n words
// (morvel_array_mul).
inline uint64_t product(uint64_t n) { return at(lumval_stack_product, n); }

// A quotient of numbers (morvel_float_div).
inline uint64_t quotient(uint64_t n) { return at(lumval_stack_quotient, n); }

// The square root (morvel_float_sqrt): fixed-point products of n+1 words.
inline uint64_t square_root(uint64_t n) { return huge(n) ? UINT64_MAX : product(n + 1); }

// Either of the two, for gateways that multiply and divide.
inline uint64_t arithmetic(uint64_t n) { return at(lumval_stack_arithmetic, n); }

// The decimal conversions (morvel_float_atolv, morvel_convert_pow; up to
// n = 1022).
inline uint64_t decimal(uint64_t n) { return at(lumval_stack_decimal, n); }

// The text formatters.
inline constexpr uint64_t formatter = LUMVAL_STACK_FORMAT;

// The expression gateway at precision n (up to 1022): its text buffer, the
// evaluator's frames as its check states them, and below them one
// conversion or operation at a time.
inline uint64_t expression(uint64_t n, uint64_t frames) {
  const uint64_t d = decimal(n), a = arithmetic(n);
  const uint64_t leaf = d > a ? d : a;
  if (huge(frames) || leaf == UINT64_MAX) return UINT64_MAX;
  return kTextBytes + frames + leaf;
}

// Whether a call whose library scratch and gateway buffers take `bytes`
// fits the budget beside the call's frames.
constexpr bool fits(uint64_t bytes) { return bytes <= budget - call_frames; }

// The largest precision from lo to hi whose need fits; lo - 1 when none
// does. need must grow with n.
inline uint64_t largest_fitting(uint64_t (*need)(uint64_t), uint64_t lo, uint64_t hi) {
  if (!fits(need(lo))) return lo - 1;
  while (lo < hi) {  // need(lo) fits
    const uint64_t mid = lo + (hi - lo + 1) / 2;
    if (fits(need(mid))) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

}  // namespace lumval::mex::stack
