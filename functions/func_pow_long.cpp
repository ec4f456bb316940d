// x^e for a signed machine integer e, by right-to-left binary powering at
// n+1 mantissa words: P = 1, B = x (B = 1/x for e < 0); for each bit of |e|
// from the lowest, P = P * B when the bit is set, then B = B * B. The result
// is P truncated to n words, its word n+1 the guard word.
//
// |e| is taken as an unsigned magnitude, so the most negative e works too.
// Two products that cannot change a word are left out: the first P = 1 * B
// (a copy of a finite nonzero B; the product of the significand 1 with B is
// B exactly) and the squaring after the highest bit, whose B is never read.
#include <cstdio>
#include <cstdlib>

#include "functions/domain_checks.h"
#include "functions/func_common.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

extern "C" uint64_t morvel_float_pow_long(uint64_t *r, const uint64_t *x, int64_t e, int64_t n, uint64_t *work) {
  n = outer_int(n);
  e = outer_int(e);
  if (n < 1) return 0;
  const i64 m = n + 1;
  words::fill(work, 2 * n + 4, 0);
  if (domain_checks::pow_long_domain_error(x, e)) {
    std::fputs("pow : domain error\n", stderr);
    std::exit(1);
  }
  if (is_zero(x[0])) {  // e > 0: +0 whatever the sign of x
    words::fill(r, n + 1, 0);
    return 0;
  }
  u64 *P = work, *B = work + m + 1;
  P[0] = kOne;
  words::copy(B, x, n + 1);
  u64 mag = static_cast<u64>(e);
  if (e < 0) {
    mag = 0 - mag;
    morvel_float_div(B, P, B, m);
  }
  bool p_is_one = true;
  while (mag != 0) {
    if (mag & 1) {
      if (p_is_one && !is_zero(B[0]) && !is_inf(B[0])) {
        words::copy(P, B, m + 1);
      } else {
        morvel_float_mul(P, P, B, m);
      }
      p_is_one = false;
    }
    mag >>= 1;
    if (mag != 0) morvel_float_mul(B, B, B, m);
  }
  words::copy(r, P, n + 1);
  return outer_guard(P[m]);
}
