// Steps shared by the two product kernels of numbers: the significand sum,
// the normalisation into the result's mantissa words and the exponent.
// Internal to the library.
#pragma once

#include "word.h"

namespace lumval::detail {

// s[0 .. n-1] += a[0 .. n-1] + b[0 .. n-1]; returns the carry out, 0, 1 or 2.
// (1 + A)(1 + B) = 1 + A + B + AB: with s the top n words of AB, the integer
// part of the product is 1 + the returned carry.
inline u64 significand_sum(u64 *s, const u64 *a, const u64 *b, i64 n) {
  unsigned c1 = 0, c2 = 0;
#pragma GCC unroll 16
  for (i64 k = n - 1; k >= 0; --k) {
    const u64 t = add_carry(s[k], a[k], c1, c1);
    s[k] = add_carry(t, b[k], c2, c2);
  }
  return static_cast<u64>(c1) + c2;
}

// Writes the mantissa words of the product with integer part 1 + carry into
// m[0 .. n-1] (the result's words 1 .. n). For an integer part of 2 or 3 the
// bits (integer part mod 2), s[0], ..., s[n-1] move right by one bit; the
// returned bit is the one shifted out (bit 0 of s[n-1]), else 0.
inline u64 normalise(u64 *m, const u64 *s, u64 carry, i64 n) {
  if (carry == 0) {
#pragma GCC unroll 16
    for (i64 k = 0; k < n; ++k) m[k] = s[k];
    return 0;
  }
  const u64 out = s[n - 1] & 1u;
#pragma GCC unroll 16
  for (i64 k = n - 1; k >= 1; --k) m[k] = (s[k] >> 1) | (s[k - 1] << 63);
  m[0] = (s[0] >> 1) | ((carry >> 1) << 63);  // integer part 3 leaves a 1 above s[0]
  return out;
}

// Exponent word of the product, with the mantissa words already in c: the
// exponent fields add (plus 1 when normalise shifted) as an unsigned sum that
// cannot wrap. Returns the guard word to hand back: g, or g + 1 below the
// smallest exponent, or 0 when the product overflows.
inline u64 finish_exponent(u64 *c, u64 ea, u64 eb, u64 shifted, u64 g) {
  const u64 sign = (ea ^ eb) & kSign;
  const u64 s = exp_field(ea) + exp_field(eb) + shifted;
  if (s <= kBias) {  // underflow: a zero of the product's sign
    c[0] = sign;
    return s < kBias ? g + 1 : g;
  }
  const u64 e = s - kBias;
  if (e & kSign) {  // overflow
    c[0] = sign | kExpMask;
    return 0;
  }
  c[0] = sign | e;  // e = 0x7FFFFFFFFFFFFFFF reads as an infinity
  return g;
}

}  // namespace lumval::detail
