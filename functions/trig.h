// Steps shared by the sine and cosine. Internal to the library.
#pragma once

#include "kernels/words/scalar.h"

namespace lumval::func {

// Exponent field from which the reduction by pi/2 cannot hold the multiple:
// |x| >= 2^65536, infinity included. Both functions give +0 there.
inline constexpr u64 kTrigHugeExp = kBias + 65536;

// dst (m+1 words) = the series of cos y (odd = -1) or of sin|y| / |y|
// (odd = +1) for 2^(-32m) <= |y| <= pi/4 of m mantissa words, normalised to a
// number with m mantissa words.
void trig_series(const u64 *y, u64 *dst, i64 m, int odd);

// Copies |x| (n words) into work words 0 .. n (word n+1 zero), reduces it by
// pi/2 at n+1 words into work words n+2 .. 2n+3 and returns the quadrant.
int trig_reduce(u64 *work, const u64 *x, i64 n);

}  // namespace lumval::func
