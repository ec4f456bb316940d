// The cosine: |x| reduced by pi/2, then the cosine or sine series of the
// reduced argument as the quadrant selects, negated in quadrants 1 and 2.
#include "functions/func_common.h"
#include "functions/trig.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

// cos y = 1 - y^2/2! + y^4/4! - ...
extern "C" void morvel_array_cos(const uint64_t *y, uint64_t *dst, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kMaxArrayWords - 1) return;
  if (unbiased(y[0]) < -32 * m) {
    set_number_one(dst, m);
    return;
  }
  trig_series(y, dst, m, -1);
}

extern "C" uint64_t morvel_float_cos(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1 || n > kMaxPrecision) return 0;
  words::fill(work, 2 * n + 4, 0);
  const u64 ew = x[0];
  if (is_zero(ew)) {
    set_number_one(r, n);
    return 0;
  }
  if (exp_field(ew) >= kTrigHugeExp) {
    words::fill(r, n + 1, 0);
    return 0;
  }
  const u64 *y = work + n + 2;
  const int q = trig_reduce(work, x, n);
  if (q & 1) {
    morvel_array_sin(y, work, n + 1);
  } else {
    morvel_array_cos(y, work, n + 1);
  }
  if (q == 1 || q == 2) work[0] ^= kSign;
  words::copy(r, work, n + 1);
  return outer_guard(work[n + 1]);
}
