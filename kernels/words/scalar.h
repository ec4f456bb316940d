// Single words: the types, the constants of the number format and scalar
// helpers shared by the kernels. Internal to the library.
#pragma once

#include <bit>
#include <cstdint>

#include "kernels/settings/flavour.h"

namespace lumval {

using u64 = std::uint64_t;
using i64 = std::int64_t;
using u128 = unsigned __int128;

inline constexpr u64 kSign = 0x8000000000000000ull;     // sign bit of the exponent word
inline constexpr u64 kExpMask = 0x7FFFFFFFFFFFFFFFull;  // exponent field; also the infinity exponent
inline constexpr u64 kBias = 0x3FFFFFFFFFFFFFFFull;
inline constexpr u64 kHalf = 0x8000000000000000ull;  // one half of a unit, as a word below it
inline constexpr u64 kAllOnes = ~0ull;

// Zero of either sign: the exponent word without its sign bit is 0.
constexpr bool is_zero(u64 e) { return (e << 1) == 0; }
constexpr bool is_inf(u64 e) { return (e & kExpMask) == kExpMask; }
constexpr u64 exp_field(u64 e) { return e & kExpMask; }
constexpr u64 sign_of(u64 e) { return e & kSign; }

// 64x64 -> 128 product: returns the low word, hi receives the high word.
inline u64 mul_wide(u64 a, u64 b, u64 &hi) {
  const u128 p = static_cast<u128>(a) * b;
  hi = static_cast<u64>(p >> 64);
  return static_cast<u64>(p);
}

// Count of leading zero bits; x must be nonzero.
constexpr int clz(u64 x) { return std::countl_zero(x); }
// Index of the highest set bit; x must be nonzero.
constexpr int top_bit(u64 x) { return 63 - std::countl_zero(x); }

// Funnel shifts without undefined behaviour at shift counts 0 and 64.
// (hi:lo) << s, keeping the high word; 0 <= s <= 64.
constexpr u64 shl_pair(u64 hi, u64 lo, unsigned s) {
  if (s == 0) return hi;
  if (s >= 64) return lo;
  return (hi << s) | (lo >> (64 - s));
}
// (hi:lo) >> s, keeping the low word; 0 <= s <= 64.
constexpr u64 shr_pair(u64 hi, u64 lo, unsigned s) {
  if (s == 0) return lo;
  if (s >= 64) return hi;
  return (lo >> s) | (hi << (64 - s));
}

}  // namespace lumval
