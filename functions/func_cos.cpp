// The cosine: its series kernel, and the function over the body it shares
// with the sine (functions/trig.cpp).
#include "functions/func_common.h"
#include "functions/trig.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

// cos y = 1 - y^2/2! + y^4/4! - ...
extern "C" void morvel_array_cos(const uint64_t *y, uint64_t *dst, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return;
  if (unbiased(y[0]) < -32 * m) {
    set_number_one(dst, m);
    return;
  }
  trig_series(y, dst, m, -1);
}

extern "C" uint64_t morvel_float_cos(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  return sin_or_cos(r, x, n, work, true);
}
