// Integer and fraction parts, ceiling and floor, at the caller's precision.
#include "functions/func_common.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

// r = the integer part of x moved one toward +infinity (up) or -infinity, when
// x has a nonzero fraction on that side.
void round_integer(uint64_t *r, const uint64_t *x, i64 n, uint64_t *work, bool up) {
  if (is_zero(x[0])) {
    words::fill(r, n + 1, 0);
    return;
  }
  morvel_float_modf(x, r, work, n);
  const bool negative = (x[0] & kSign) != 0;
  if (negative != up && work[0] != 0) {
    set_number_one(work, n);
    if (up) {
      morvel_float_add(r, r, work, n);
    } else {
      morvel_float_sub(r, r, work, n);
    }
  }
}

}  // namespace

// ip keeps the exponent word and the mantissa bits above the binary point;
// fp = x - ip, so a whole x has the fraction +0.
extern "C" void morvel_float_modf(const uint64_t *x, uint64_t *ip, uint64_t *fp, int64_t n) {
  n = outer_int(n);
  if (n < 1) return;
  const i64 E = unbiased(x[0]);
  if (E < 0) {
    words::copy(fp, x, n + 1);
    words::fill(ip, n + 1, 0);
    return;
  }
  ip[0] = x[0];
  const i64 whole = E / 64 < n ? E / 64 : n;  // mantissa words wholly above the point
  words::copy(ip + 1, x + 1, whole);
  i64 i = 1 + whole;
  const i64 e = E - 64 * whole;
  if (e > 0 && i <= n) {
    ip[i] = x[i] & (kAllOnes << (64 - e));
    ++i;
  }
  words::fill(ip + i, n + 1 - i, 0);
  morvel_float_sub(fp, x, ip, n);
}

extern "C" void morvel_float_ceil(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1) return;
  round_integer(r, x, n, work, true);
}

extern "C" void morvel_float_floor(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1) return;
  round_integer(r, x, n, work, false);
}
