// Natural logarithm: x = 2^E m' with m' in [1, 2), ln x = E ln 2 + ln m',
// ln m' = 2 atanh(y) with y = (m'-1)/(m'+1) < 1/3. E ln 2 comes from the
// fixed-point constant ln 2 times |E|; the series
//   2 atanh(y) = 2y (1 + y^2/3 + y^4/5 + ...)
// runs in Horner form on fixed-point arrays of n+2 words with the
// coefficients of the caller's reciprocal table. Everything is computed at
// n+1 mantissa words and truncated; word n+1 is the guard word.
#include <cstdio>
#include <cstdlib>

#include "conversion/constants.h"
#include "functions/domain_checks.h"
#include "functions/func_common.h"
#include "functions/log_atan_series.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

extern "C" void morvel_load_ln2(uint64_t word, uint64_t *dst, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return;
  const i64 e = unbiased(word);
  if (e == 0) {
    dst[0] = 0;
    return;
  }
  const u64 mag = e < 0 ? 0 - static_cast<u64>(e) : static_cast<u64>(e);
  morvel_array_imul(dst, tables::ln2, mag, m + 1);  // |E| ln 2 < 2^63: no carry out
  if (dst[0] == 0) {                                // |E| = 1
    morvel_sll_onebit(dst, m + 1);
    dst[0] = kBias - 1;
  } else if (dst[0] == 1) {  // |E| = 2
    dst[0] = kOne;
  } else {
    morvel_array_to_lumval(dst, m);
  }
  if (e < 0) dst[0] |= kSign;
}

extern "C" void morvel_array_log(const uint64_t *y, uint64_t *dst, uint64_t *table, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return;
  const i64 e = unbiased(y[0]);
  if (0.8774437510817346 - 32.0 * static_cast<double>(m) >= static_cast<double>(e)) {
    dst[0] = y[0] + 1;  // 2y: the series adds nothing
    words::copy(dst + 1, y + 1, m);
    return;
  }
  reciprocal_series<true>(dst, y, e, morvel_taylor_tranc_log(m, e), table, m);
  // the sum has integer word 1: under the exponent word of two it reads as 2p
  dst[0] = kTwo;
  morvel_float_mul(dst, dst, y, m);
}

extern "C" uint64_t morvel_float_log(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work, uint64_t *table) {
  n = outer_int(n);
  if (n < 1 || n > kMaxBufferedPrecision) return 0;
  const i64 m = n + 1;
  words::fill(work, 3 * n + 6, 0);
  if (domain_checks::log_domain_error(x)) {
    std::fputs("log : domain error\n", stderr);
    std::exit(1);
  }
  if (is_inf(x[0])) {  // ln(+inf) = +inf
    r[0] = kExpMask;
    words::fill(r + 1, n, 0);
    return 0;
  }
  morvel_load_ln2(x[0], work, m);       // E ln 2
  if (!words::any_nonzero(x + 1, n)) {  // a power of two
    words::copy(r, work, n + 1);
    return outer_guard(work[m]);
  }
  u64 *A = work + n + 2, *B = work + 2 * n + 4;
  // A = (m' + 1)/2 = 1 + f/2: the mantissa shifted right by one bit, exactly
  A[0] = kOne;
  A[m] = words::Ref::rshift(A + 1, x + 1, n, 1);
  set_number_one(B, m);
  morvel_float_div(A, B, A, m);  // 2/(m'+1)
  morvel_float_sub(A, B, A, m);  // y = (m'-1)/(m'+1)
  morvel_array_log(A, B, table, m);
  morvel_float_add(A, B, work, m);
  words::copy(r, A, n + 1);
  return outer_guard(A[m]);
}
