// Word-level helpers shared by the kernels. Internal to the library.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "flavour.h"

namespace lumval {

using u64 = std::uint64_t;
using i64 = std::int64_t;
using u128 = unsigned __int128;

inline constexpr u64 kSign = 0x8000000000000000ull;
inline constexpr u64 kExpMask = 0x7FFFFFFFFFFFFFFFull;  // exponent field; also the infinity exponent
inline constexpr u64 kBias = 0x3FFFFFFFFFFFFFFFull;
inline constexpr u64 kAllOnes = ~0ull;

// Zero of either sign: the exponent word without its sign bit is 0.
constexpr bool is_zero(u64 e) { return (e << 1) == 0; }
constexpr bool is_inf(u64 e) { return (e & kExpMask) == kExpMask; }
constexpr u64 exp_field(u64 e) { return e & kExpMask; }
constexpr u64 sign_of(u64 e) { return e & kSign; }

// 64x64 -> 128 product as (hi, lo).
inline u64 mul_wide(u64 a, u64 b, u64 &hi) {
  const u128 p = static_cast<u128>(a) * b;
  hi = static_cast<u64>(p >> 64);
  return static_cast<u64>(p);
}

// a + b + carry_in; carry_out in {0,1}.
inline u64 add_carry(u64 a, u64 b, unsigned carry_in, unsigned &carry_out) {
  unsigned long long r;
  carry_out = _addcarry_u64(static_cast<unsigned char>(carry_in), a, b, &r);
  return r;
}

// a - b - borrow_in; borrow_out in {0,1}.
inline u64 sub_borrow(u64 a, u64 b, unsigned borrow_in, unsigned &borrow_out) {
  unsigned long long r;
  borrow_out = _subborrow_u64(static_cast<unsigned char>(borrow_in), a, b, &r);
  return r;
}

// Count of leading zero bits; x must be nonzero.
constexpr int clz(u64 x) { return __builtin_clzll(x); }
// Index of the highest set bit; x must be nonzero.
constexpr int top_bit(u64 x) { return 63 - __builtin_clzll(x); }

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
