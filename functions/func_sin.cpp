// The sine: |x| reduced by pi/2, then the sine or cosine series of the
// reduced argument as the quadrant selects, the sign set last.
#include "functions/func_common.h"
#include "functions/trig.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

// sin y = y (1 - y^2/3! + y^4/5! - ...).
extern "C" void morvel_array_sin(const uint64_t *y, uint64_t *dst, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kMaxArrayWords - 1) return;
  if (unbiased(y[0]) < -32 * m) {
    words::copy(dst, y, m + 1);
    return;
  }
  trig_series(y, dst, m, +1);
  morvel_float_mul(dst, y, dst, m);
}

extern "C" uint64_t morvel_float_sin(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1 || n > kMaxPrecision) return 0;
  words::fill(work, 2 * n + 4, 0);
  const u64 ew = x[0];
  if (is_zero(ew)) {
    r[0] = ew;
    return 0;
  }
  if (exp_field(ew) >= kTrigHugeExp) {
    words::fill(r, n + 1, 0);
    return 0;
  }
  const u64 *y = work + n + 2;
  bool negative = (ew & kSign) != 0;
  const int q = trig_reduce(work, x, n);
  if (q & 1) {
    morvel_array_cos(y, work, n + 1);
  } else {
    morvel_array_sin(y, work, n + 1);
  }
  if (q >= 2) negative = !negative;
  if (negative) work[0] ^= kSign;
  words::copy(r, work, n + 1);
  return outer_guard(work[n + 1]);
}
