// The remainder x - y trunc(x/y), every step truncated at the caller's
// precision.
#include <cstdio>
#include <cstdlib>

#include "functions/domain_checks.h"
#include "functions/func_common.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

extern "C" uint64_t morvel_float_fmod(uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1) return 0;
  words::fill(work, n + 1, 0);
  if (domain_checks::fmod_domain_error(y)) {
    std::fputs("fmod: domain error\n", stderr);
    std::exit(1);
  }
  morvel_float_div(r, x, y, n);
  // The integer part of the quotient, trunc(x/y), goes to work; r takes the fraction, which the
  // next product overwrites.
  morvel_float_modf(r, work, r, n);
  morvel_float_mul(r, y, work, n);
  // The guard value returned is the subtraction's, so the remainder x - y trunc(x/y) carries the
  // last step's guard.
  return morvel_float_sub(r, x, r, n);
}
