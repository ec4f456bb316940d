// Steps shared by the multiplication kernels of numbers: the special
// operands, the significand sum, the normalisation into the result's mantissa
// words and the exponent. Internal to the library.
#pragma once

#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"

namespace lumval::detail {

// The three entry points of the multiplication of numbers.
enum class MulEntry { dispatch, high_half, karatsuba };

// Which entry point tests which special operands, by flavour:
//   linux    dispatch none; high-half and Karatsuba infinities, then zeros
//   macos    dispatch infinities, then zeros; the kernels zeros only
//   windows  dispatch none (it always takes the high-half product); high-half
//            infinities, then zeros; Karatsuba zeros only
// Where a kernel tests zeros only, the infinity exponent is an ordinary
// exponent to it.
constexpr bool mul_tests_infinities(MulEntry e) {
  if constexpr (flavour_macos) return e == MulEntry::dispatch;
  if constexpr (flavour_windows) return e == MulEntry::high_half;
  return e != MulEntry::dispatch;
}
constexpr bool mul_tests_zeros(MulEntry e) { return flavour_macos || e != MulEntry::dispatch; }

// The special operands of a product at entry point E: an infinity gives the
// infinity, then a zero the zero, of the product's sign, writing only c's
// exponent word (the guard word is 0). True when settled.
template <MulEntry E>
LUMVAL_ALWAYS_INLINE bool mul_special(u64 *c, u64 ea, u64 eb) {
  const u64 sign = (ea ^ eb) & kSign;
  if constexpr (mul_tests_infinities(E)) {
    if (is_inf(ea) || is_inf(eb)) {
      c[0] = sign | kExpMask;
      return true;
    }
  }
  if constexpr (mul_tests_zeros(E)) {
    if (is_zero(ea) || is_zero(eb)) {
      c[0] = sign;
      return true;
    }
  }
  return false;
}

// (1 + A)(1 + B) = 1 + A + B + AB: with s[0 .. n-1] the top n words of AB,
// s += a + b gives the fraction of the product and its integer part is 1 +
// the returned carry (0, 1 or 2).
template <class W>
LUMVAL_ALWAYS_INLINE u64 significand_sum(u64 *s, const u64 *a, const u64 *b, i64 n) {
  return W::add_add_n(s, s, a, b, n);
}

// Writes the mantissa words of the product with integer part 1 + carry into
// m[0 .. n-1] (the result's words 1 .. n). For an integer part of 2 or 3 the
// bits (integer part mod 2), s[0], ..., s[n-1] move right by one bit; the
// returned bit is the one shifted out (bit 0 of s[n-1]), else 0.
template <class W>
LUMVAL_ALWAYS_INLINE u64 normalise(u64 *m, const u64 *s, u64 carry, i64 n) {
  if (carry == 0) {
    words::copy(m, s, n);
    return 0;
  }
  return W::rshift(m, s, n, 1, carry >> 1) >> 63;  // integer part 3 leaves a 1 above s[0]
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
