// The exponential: x = k ln 2 + y, e^x = 2^k e^y, with e^y summed in Horner
// form on fixed-point arrays one word wider than the result; a negative x
// through e^x = 1 / e^|x|.
#include "functions/func_common.h"
#include "functions/horner.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

// Exponent field of 2^60: from there on e^x overflows or underflows.
constexpr u64 kHugeExp = kBias + 59;

}  // namespace

// e^x = 1 + x(1 + x/2 (1 + x/3 (...))), the terms 0 .. K.
extern "C" void morvel_array_exp(const uint64_t *x, uint64_t *dst, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return;
  const i64 w = m + 1;
  const i64 E = unbiased(x[0]);
  if (E < -64 * m - 2) {
    set_number_one(dst, m);
    return;
  }
  const i64 K = morvel_taylor_tranc_exp(m, E);
  u64 t[kArrayWords];
  morvel_lumval_to_array(x, E, t, w);
  set_array_one(dst, w);
  horner_exp(dst, t, K, w);
  if (dst[0] == 1) {
    dst[0] = kOne;
  } else {  // the truncated sum reached 2
    set_number_one(dst, m);
    dst[0] = kTwo;
  }
}

extern "C" uint64_t morvel_float_exp(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1 || n > kMaxBufferedPrecision) return 0;
  words::fill(work, 2 * n + 4, 0);
  const u64 ew = x[0];
  if (is_zero(ew)) {
    set_number_one(r, n);
    return 0;
  }
  if (exp_field(ew) > kHugeExp) {
    r[0] = (ew & kSign) ? 0 : kExpMask;
    words::fill(r + 1, n, 0);
    return 0;
  }
  words::copy(work, x, n + 1);
  u64 *y = work + n + 2;
  i64 k = 0;
  if (!(ew & kSign)) {
    morvel_add_reduction(work, 2, y, n + 1, &k);
    morvel_array_exp(y, work, n + 1);
    words::copy(r, work, n + 1);
    r[0] += static_cast<u64>(k);
    return outer_guard(work[n + 1]);
  }
  work[0] = exp_field(ew);
  morvel_add_reduction(work, 2, y, n + 1, &k);
  morvel_array_exp(y, work, n + 1);
  set_number_one(y, n + 1);
  const u64 g = morvel_float_div(r, y, work, n);
  r[0] -= static_cast<u64>(k);
  return g;
}
