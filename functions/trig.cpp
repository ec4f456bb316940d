// The series of the sine and cosine on fixed-point arrays, and the reduction
// of their argument by pi/2.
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
  u64 t[kMaxArrayWords];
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

int trig_reduce(u64 *work, const u64 *x, i64 n) {
  work[0] = exp_field(x[0]);
  words::copy(work + 1, x + 1, n);
  work[n + 1] = 0;
  i64 multiple = 0;
  return static_cast<int>(morvel_add_reduction(work, 3, work + n + 2, n + 1, &multiple));
}

}  // namespace lumval::func
