// x^y = exp(y ln|x|) at precision n, the product y ln|x| formed at n words.
// A negative base needs an integer y; the parity of y (the fraction part of
// y/2) gives the sign. A zero base gives +0 for y > 0 and +infinity for
// y <= 0. The guard word is the exponential's.
//
// y = +-0 gives 1 (all words, guard 0) without a logarithm: exp(+-0) is that
// for every finite base, and it keeps x^0 = 1 for an infinite base, whose
// logarithm is infinite.
#include <cstdio>
#include <cstdlib>

#include "functions/domain_checks.h"
#include "functions/func_common.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

extern "C" uint64_t morvel_float_pow(uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *work,
                                     uint64_t *table) {
  n = outer_int(n);
  if (n < 1 || n > kMaxBufferedPrecision) return 0;
  words::fill(work, 2 * n + 4, 0);
  if (is_zero(x[0])) {
    if (is_zero(y[0]) || (y[0] & kSign)) {
      r[0] = kExpMask;  // +infinity
    } else {
      words::fill(r, n + 1, 0);
    }
    return 0;
  }
  if (is_zero(y[0])) {
    set_number_one(r, n);
    return 0;
  }
  if (!(x[0] & kSign)) {
    morvel_float_log(r, x, n, work, table);
    morvel_float_mul(r, r, y, n);
    return morvel_float_exp(r, r, n, work);
  }
  if (domain_checks::pow_domain_error(x, y, n)) {
    std::fputs("pow : domain error, base is negative.\n", stderr);
    std::exit(1);
  }
  // y is an integer: its half's fraction part (in r) is nonzero for an odd y
  u64 *ip = work, *half = work + n + 2;
  morvel_float_modf(y, ip, half, n);
  morvel_float_idiv(half, ip, 2, n);
  morvel_float_modf(half, ip, r, n);
  const bool odd = exp_field(r[0]) != 0;
  r[0] = x[0] & ~kSign;
  words::copy(r + 1, x + 1, n);
  morvel_float_log(r, r, n, work, table);
  morvel_float_mul(r, r, y, n);
  const u64 g = morvel_float_exp(r, r, n, work);
  if (odd) r[0] |= kSign;
  return g;
}
