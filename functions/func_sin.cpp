// The sine: its series kernel, and the function over the body it shares with
// the cosine (functions/trig.cpp).
#include "functions/func_common.h"
#include "functions/trig.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

// sin y = y (1 - y^2/3! + y^4/5! - ...).
extern "C" void morvel_array_sin(const uint64_t *y, uint64_t *dst, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return;
  if (unbiased(y[0]) < -32 * m) {
    words::copy(dst, y, m + 1);
    return;
  }
  trig_series(y, dst, m, +1);
  morvel_float_mul(dst, y, dst, m);
}

extern "C" uint64_t morvel_float_sin(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  return sin_or_cos(r, x, n, work, false);
}
