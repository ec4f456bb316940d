// Arcsine by the power series of asin(x)/x on numbers of n+1 mantissa words:
//   asin(x)/x = 1 + sum over j >= 1 of T_j / (2j+1),
//   T_j = T_(j-1) * x^2 * (2j-1)/(2j), T_0 = 1,
// summed until a term changes the sum by no more than 2^56 - 1 units of its
// last word, then multiplied by x. Above the threshold sqrt(3)/2 (rounded up
// to 64 bits) the argument is first reflected:
//   asin(x) = (pi - asin(2x sqrt(1 - x^2))) / 2,
// the square root by Heron's iteration from a power-of-two seed. Every step
// is a truncating number operation of the arithmetic core.
//
// 1 - x^2 is formed as 1 - x*x, except next to one: when 1 - |x| <= 2^-65
// (the first mantissa word all ones) the truncated square would cancel down
// to its last units, and 1 - x^2 is formed as (1 - |x|)(1 + |x|), whose two
// factors are exact at n+1 words.
#include <cstdio>
#include <cstdlib>

#include "functions/domain_checks.h"
#include "functions/func_common.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

constexpr u64 kThresholdExp = 0x3FFFFFFFFFFFFFFEull;   // sqrt(3)/2 = 1.732.../2
constexpr u64 kThresholdWord = 0xBB67AE8584CAA73Cull;  // its fraction, rounded up
constexpr u64 kTolerance = 0x00FFFFFFFFFFFFFFull;      // units of the last word

// The series has converged when the new sum equals the old one but for at
// most kTolerance units of its last word (the sum only grows).
bool settled(const u64 *nw, const u64 *old, i64 m) {
  return words::Ref::cmp(nw, old, m) == 0 && nw[m] - old[m] <= kTolerance;
}

}  // namespace

extern "C" uint64_t morvel_float_asin(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1 || n > kMaxBufferedPrecision) return 0;
  const i64 m = n + 1, slot = n + 2;
  words::fill(work, 5 * slot, 0);
  u64 *X = work, *S = work + slot, *T = work + 2 * slot, *V = work + 3 * slot, *U = work + 4 * slot;

  const u64 a = x[0];
  const u64 neg = sign_of(a);
  if (is_zero(a)) {
    r[0] = a;
    words::fill(r + 1, n, 0);
    return 0;
  }
  if (domain_checks::asin_domain_error(x, n)) {
    std::fputs("asin : domain error.\n", stderr);
    std::exit(1);
  }
  if (exp_field(a) == kOne) {  // x = 1 or -1: pi/2 with the sign of x
    morvel_float_ctolv("pi", S, m);
    r[0] = (S[0] - 1) | neg;
    words::copy(r + 1, S + 1, n);
    return outer_guard(S[m]);
  }

  words::copy(X, x, n + 1);
  X[0] &= ~kSign;
  set_number_one(S, m);
  set_number_one(T, m);

  T[0] = kThresholdExp;
  T[1] = kThresholdWord;
  const bool reflect = morvel_float_lt(T, X, m) != 0;
  if (reflect) {
    if (X[0] == kThresholdExp && X[1] == kAllOnes) {  // 1 - |x| <= 2^-65
      morvel_float_sub(V, S, X, m);
      morvel_float_add(U, S, X, m);
      morvel_float_mul(U, V, U, m);  // (1 - |x|)(1 + |x|)
    } else {
      morvel_float_mul(V, X, X, m);
      morvel_float_sub(U, S, V, m);  // 1 - x^2
    }
    set_number_one(T, m);
    T[0] = kOne - ((kTwo - U[0]) >> 1);  // 2^-floor((1 - e)/2)
    for (i64 count = 1; count < 64 * m; count *= 2) {
      morvel_float_mul(V, T, T, m);
      morvel_float_add(V, V, U, m);
      morvel_float_div(T, V, T, m);
      T[0] -= 1;  // T = (T + U/T) / 2
    }
    morvel_float_mul(X, T, X, m);
    X[0] += 1;  // 2|x| sqrt(1 - x^2)
  }

  set_number_one(T, m);
  morvel_float_mul(V, X, X, m);
  u64 *old_sum = S, *new_sum = U;
  for (i64 k = 1;;) {
    morvel_float_mul(T, T, V, m);
    morvel_float_idiv(T, T, k + 1, m);
    morvel_float_imul(T, T, k, m);
    k += 2;
    morvel_float_idiv(new_sum, T, k, m);
    morvel_float_add(new_sum, old_sum, new_sum, m);
    if (settled(new_sum, old_sum, m)) break;
    u64 *t = old_sum;
    old_sum = new_sum;
    new_sum = t;
  }

  u64 *res = old_sum;
  morvel_float_mul(res, X, old_sum, m);
  if (reflect) {
    morvel_float_ctolv("pi", new_sum, m);
    morvel_float_sub(res, new_sum, res, m);
    res[0] -= 1;
  }
  res[0] |= neg;
  words::copy(r, res, n + 1);
  return outer_guard(res[m]);
}
