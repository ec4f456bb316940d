// The Horner loops of the exponential, sine and cosine series on fixed-point
// arrays of w words. Internal to the library.
#pragma once

#include "kernels/words/scalar.h"

namespace lumval::func {

// For k = K, K-1, .., 1: p = p / k; p = p * t; p = p + 1 (on the integer word).
void horner_exp(u64 *p, const u64 *t, i64 K, i64 w);

// For k = K, K-1, .., 1: p = p / (2k (2k + odd)); p = p * t; p = 1 - p. odd is
// -1 for the cosine series, +1 for the sine's.
void horner_trig(u64 *p, const u64 *t, i64 K, i64 w, int odd);

}  // namespace lumval::func
