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

// r = sin x (cosine false) or cos x at precision n, computed at n+1 words in
// the work array (2n+4 words) and truncated; returns the guard word, the
// dropped word n+1. |x| is reduced by pi/2 and the quadrant picks the sine or
// cosine series of the reduced argument and the sign. The body of
// morvel_float_sin and morvel_float_cos.
u64 sin_or_cos(u64 *r, const u64 *x, i64 n, u64 *work, bool cosine);

}  // namespace lumval::func
