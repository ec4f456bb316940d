// The stack a gateway call may take, and what the library routines take from
// it. The library puts all its scratch on the caller's stack, some of it in
// proportion to the precision; a gateway refuses a call whose scratch would
// pass the budget (lumval:<gateway>:precision) rather than let the host's
// thread overflow.
//
// Every figure is an upper bound in bytes, as a function of the precision n
// (a count, so no figure may wrap: from 2^57 words on they saturate).
#pragma once

#include <cstdint>

namespace lumval::mex::stack {

// One gateway call, from mexFunction down: 1 MiB, well inside the threads
// MATLAB and Octave run a MEX function on (Octave's interpreter thread has
// the process's 8 MiB by default on Linux).
inline constexpr uint64_t budget = uint64_t{1} << 20;

// mexFunction, the frame's checks and the library's entry frames, beyond the
// buffers and scratch counted below.
inline constexpr uint64_t call_frames = 8 * 1024;

// The text buffer of the text and format gateways.
inline constexpr uint64_t text_buffer = 0x10000;

// Past this, counts of words are not precisions any storage can hold.
inline constexpr uint64_t huge_words = uint64_t{1} << 57;

// A product of numbers (morvel_float_mul) or of fixed-point arrays of n words
// (morvel_array_mul): the high-half product up to 719 words (its n+2-word
// sum and pieces of at most 40 KB), the Karatsuba product above (a workspace
// of 7m words, m = n rounded up to even, and its frames).
constexpr uint64_t product(uint64_t n) {
  if (n >= huge_words) return UINT64_MAX;
  if (n <= 719) return 8 * (n + 3) + 48 * 1024;
  return 56 * (n + (n & 1)) + 4 * 1024;
}

// A quotient of numbers (morvel_float_div): 2n+5 words and its frame.
constexpr uint64_t quotient(uint64_t n) {
  if (n >= huge_words) return UINT64_MAX;
  return 8 * (2 * n + 5) + 1024;
}

// The square root (morvel_float_sqrt): fixed-point products of n+1 words.
constexpr uint64_t square_root(uint64_t n) {
  if (n >= huge_words) return UINT64_MAX;
  return product(n + 1);
}

// Either of the two, for gateways that multiply and divide.
constexpr uint64_t arithmetic(uint64_t n) {
  const uint64_t p = product(n), q = quotient(n);
  return p > q ? p : q;
}

// The decimal conversions (morvel_float_atolv, morvel_convert_pow; up to
// n = 1022): buffers of 1024 words and a 64 KiB digit buffer, and the
// fixed-point products of their series at n+2 words.
constexpr uint64_t decimal(uint64_t n) {
  if (n >= huge_words) return UINT64_MAX;
  return 112 * 1024 + product(n + 2);
}

// The text formatters: a 64 KiB digit buffer and their word loops.
inline constexpr uint64_t formatter = 66 * 1024;

// The expression gateway at precision n (up to 1022): its text buffer, the
// evaluator's frames as its check states them, and below them one
// conversion or operation at a time.
constexpr uint64_t expression(uint64_t n, uint64_t frames) {
  const uint64_t d = decimal(n), a = arithmetic(n);
  const uint64_t leaf = d > a ? d : a;
  if (frames >= huge_words || leaf == UINT64_MAX) return UINT64_MAX;
  return text_buffer + frames + leaf;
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
