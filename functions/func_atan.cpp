// Arctangent: the argument is brought below 1/8 by up to five
// transformations, each recorded as a bit of a flag word,
//    1  y = -y                                 undone by a sign flip
//    2  y = 1/y                                pi/2 - p
//    4  y = 2 - 5/(y+2)  = tan(atan y - atan(1/2))   atan(1/2) + p
//    8  y = 4 - 17/(y+4) = tan(atan y - atan(1/4))   atan(1/4) + p
//   16  y = 17/(y+4) - 4 = tan(atan(1/4) - atan y)   atan(1/4) - p
// then atan y = y (1 - y^2/3 + y^4/5 - ...) is summed in Horner form on
// fixed-point arrays of n+2 words with the coefficients of the caller's
// reciprocal table, and the transformations are undone in reverse order.
// Everything runs at n+1 mantissa words, truncated; word n+1 is the guard.
#include "conversion/constants.h"
#include "functions/func_common.h"
#include "functions/log_atan_series.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

// The small integers of the reduction as numbers whose words beyond word 1
// stay zero: exponent word and fraction word 1.
struct Small {
  u64 exponent_word, fraction_word;
};
constexpr Small kOneNumber{kOne, 0}, kTwoNumber{kTwo, 0}, kFourNumber{kBias + 2, 0},
    kFiveNumber{kBias + 2, 0x4000000000000000ull}, kSeventeenNumber{kBias + 4, 0x1000000000000000ull};

void set_small(u64 *c, Small v) {
  c[0] = v.exponent_word;
  c[1] = v.fraction_word;
}

// y = a - b/(y+a), or b/(y+a) - a when `flipped`; c is the number of m
// mantissa words that holds the constants.
void tangent_step(u64 *y, u64 *c, Small a, Small b, bool flipped, i64 m) {
  set_small(c, a);
  morvel_float_add(y, y, c, m);
  set_small(c, b);
  morvel_float_div(y, c, y, m);
  set_small(c, a);
  if (flipped) {
    morvel_float_sub(y, y, c, m);
  } else {
    morvel_float_sub(y, c, y, m);
  }
}

constexpr u64 kFlagNegative = 1, kFlagReciprocal = 2, kFlagHalf = 4, kFlagQuarterUp = 8, kFlagQuarterDown = 16;

}  // namespace

extern "C" int64_t morvel_atan_arg_reduction(uint64_t *y, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return 0;
  u64 c[kArrayWords];
  words::fill(c, m + 1, 0);
  u64 flags = 0;
  if (y[0] & kSign) {
    y[0] &= ~kSign;
    flags = kFlagNegative;
  }
  if (y[0] >= kOne) {  // y >= 1, infinity included (1/inf = +0 ends the steps)
    set_small(c, kOneNumber);
    morvel_float_div(y, c, y, m);
    flags |= kFlagReciprocal;
  }
  if (y[0] >= kBias - 1) {  // y >= 1/2
    tangent_step(y, c, kTwoNumber, kFiveNumber, false, m);
    flags |= kFlagHalf;
  }
  if (y[0] >= kBias - 2) {  // y >= 1/4
    tangent_step(y, c, kFourNumber, kSeventeenNumber, false, m);
    flags |= kFlagQuarterUp;
  }
  if (y[0] >= kBias - 3) {  // y >= 1/8
    tangent_step(y, c, kFourNumber, kSeventeenNumber, true, m);
    flags |= kFlagQuarterDown;
  }
  return static_cast<int64_t>(flags);
}

extern "C" void morvel_atan_horner(const uint64_t *y, uint64_t *dst, uint64_t *table, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return;
  const i64 e = unbiased(y[0]);
  if (e <= -32 * m - 2) {  // atan y = y to the last word
    words::copy(dst, y, m + 1);
    return;
  }
  reciprocal_series<false>(dst, y, e, morvel_taylor_tranc_atan(m, e), table, m);
  if (dst[0] == 1) {  // the sum reached one
    set_number_one(dst, m);
  } else {  // 1/2 <= p < 1
    morvel_sll_onebit(dst, m + 1);
    dst[0] = kBias - 1;
  }
  morvel_float_mul(dst, dst, y, m);
}

extern "C" void morvel_atan_recover(uint64_t *p, int64_t flags, int64_t m) {
  m = outer_int(m);
  if (m < 1 || m > kArrayWords - 1) return;
  const u64 f = static_cast<u64>(flags);
  if (f & kFlagQuarterDown) morvel_float_sub(p, tables::atan_q, p, m);
  if (f & kFlagQuarterUp) morvel_float_add(p, tables::atan_q, p, m);
  if (f & kFlagHalf) morvel_float_add(p, tables::atan_h, p, m);
  if (f & kFlagReciprocal) morvel_float_sub(p, tables::pih, p, m);
  if (f & kFlagNegative) p[0] ^= kSign;
}

extern "C" uint64_t morvel_float_atan(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work, uint64_t *table) {
  n = outer_int(n);
  if (n < 1 || n > kMaxBufferedPrecision) return 0;
  const i64 m = n + 1;
  words::fill(work, 2 * n + 4, 0);
  if (is_zero(x[0])) {
    r[0] = x[0];
    words::fill(r + 1, n, 0);
    return 0;
  }
  words::copy(work, x, n + 1);
  const int64_t flags = morvel_atan_arg_reduction(work, m);
  u64 *p = work + n + 2;
  morvel_atan_horner(work, p, table, m);
  if (flags != 0) morvel_atan_recover(p, flags, m);
  words::copy(r, p, n + 1);
  return outer_guard(p[m]);
}
