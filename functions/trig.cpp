// The sine and cosine: the series on fixed-point arrays, the reduction of the
// argument by pi/2, and the one body of both functions.
#include "functions/trig.h"

#include "functions/func_common.h"
#include "functions/horner.h"
#include "lumval.h"

namespace lumval::func {

// p = 1 - t/(2K(2K+odd)) (1 - t/(...) (...)) with t = y^2, then normalised:
// exactly 1, or in [1/2, 1) shifted up by one bit under the exponent of 1/2.
void trig_series(const u64 *y, u64 *dst, i64 m, int odd) {
  const i64 w = m + 1;
  const i64 E = unbiased(y[0]);
  const i64 K = odd < 0 ? morvel_taylor_tranc_cos(m, E) : morvel_taylor_tranc_sin(m, E);
  u64 t[kArrayWords];
  morvel_lumval_to_array(y, E, dst, w);
  morvel_array_mul(t, dst, dst, w);
  set_array_one(dst, w);
  horner_trig(dst, t, K, w, odd);
  if (dst[0] != 0) {
    dst[0] = kOne;
  } else {
    shift_left_1(dst, w);
    dst[0] = kOne - 1;
  }
}

namespace {

// Copies |x| (n words) into work words 0 .. n (word n+1 zero), reduces it by
// pi/2 at n+1 words into work words n+2 .. 2n+3 and returns the quadrant.
int trig_reduce(u64 *work, const u64 *x, i64 n) {
  work[0] = exp_field(x[0]);
  words::copy(work + 1, x + 1, n);
  work[n + 1] = 0;
  i64 multiple = 0;
  return static_cast<int>(morvel_add_reduction(work, 3, work + n + 2, n + 1, &multiple));
}

}  // namespace

// cos x = sin(x + pi/2): the cosine is the sine one quadrant on. In an odd
// quadrant the series is the cosine's, and quadrants 2 and 3 negate; the
// sine also takes the sign of x (the sine is odd, the cosine even).
u64 sin_or_cos(u64 *r, const u64 *x, i64 n, u64 *work, bool cosine) {
  n = outer_int(n);
  if (n < 1 || n > kMaxBufferedPrecision) return 0;
  words::fill(work, 2 * n + 4, 0);
  const u64 ew = x[0];
  if (is_zero(ew)) {
    if (cosine) {
      set_number_one(r, n);
    } else {
      r[0] = ew;
    }
    return 0;
  }
  if (exp_field(ew) >= kTrigHugeExp) {
    words::fill(r, n + 1, 0);
    return 0;
  }
  const u64 *y = work + n + 2;
  const int quadrant = trig_reduce(work, x, n) + (cosine ? 1 : 0);
  if (quadrant & 1) {
    morvel_array_cos(y, work, n + 1);
  } else {
    morvel_array_sin(y, work, n + 1);
  }
  const bool negative = ((quadrant & 2) != 0) != (!cosine && (ew & kSign) != 0);
  if (negative) work[0] ^= kSign;
  words::copy(r, work, n + 1);
  return outer_guard(work[n + 1]);
}

}  // namespace lumval::func
