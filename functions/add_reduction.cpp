// Argument reduction by a multiple of ln 2 (the exponential) or of pi/2 (sine
// and cosine), at a working precision wide enough for the cancellation (at
// most the constants' kMaxConstantPrecision words), and the integer part it
// needs.
#include "conversion/constants.h"
#include "functions/func_common.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

constexpr u64 kHalfExp = kBias - 1;     // exponent word of 1/2 .. 1
constexpr u64 kBelowHalf = kBias - 2;   // at most this: below 1/2
constexpr i64 kDirectMultipleExp = 29;  // up to this exponent the multiple fits 31 bits

// floor(x / P) for 1 <= x < 2^30 of precision n >= 1 and P of exponent -1, as
// the truncated quotient at any precision M >= 3 gives it (that quotient lies
// within one of its units above the exact x/P), when the leading words decide
// it; -1 when x/P lies too close to an integer for them.
//
// With A = floor(1.x * 2^126) and D = floor(1.P * 2^63), x/P lies strictly
// between A/(D+1) 2^(E-62) and (A+1)/D 2^(E-62), and so, with q = floor(A/D)
// (below 2^64), between (q-2) 2^(E-62) and (q+2) 2^(E-62); one more unit of
// 2^(E-62) on each side covers the quotient's unit. When both ends have the
// same integer part, that is the multiple.
i64 multiple_from_leading_words(const u64 *x, const u64 *P, i64 n) {
  const i64 E = unbiased(x[0]);
  const u64 x2 = n >= 2 ? x[2] : 0;
  const u64 a1 = kSign >> 1 | x[1] >> 2;  // A = a1 * 2^64 + a0, a1 < D
  const u64 a0 = x[1] << 62 | x2 >> 2;
  const u64 D = kSign | (P[1] >> 1);
  u64 q, rem;
  __asm__("divq %[d]" : "=a"(q), "=d"(rem) : "a"(a0), "d"(a1), [d] "r"(D) : "cc");
  (void)rem;
  const unsigned s = static_cast<unsigned>(62 - E);
  const u64 j = (q - 3) >> s;
  if (j != static_cast<u64>((static_cast<u128>(q) + 3) >> s)) return -1;
  return static_cast<i64>(j);
}

}  // namespace

extern "C" int64_t morvel_modf(const uint64_t *x, uint64_t *dst, uint64_t *out, int64_t n) {
  n = outer_int(n);
  if (n < 1) return 0;
  const u64 ew = x[0];
  const i64 E = unbiased(ew);
  if (E < 0) {
    words::fill(dst, n + 1, 0);
    *out = 0;
    return 0;
  }
  if (E > 64 * n) {
    // every mantissa bit lies above the binary point: x is its own integer
    // part, whose low 64 bits are the last mantissa word shifted up (or zero)
    const i64 up = E - 64 * n;
    const u64 low = up < 64 ? x[n] << up : 0;
    words::copy(dst, x, n + 1);
    *out = low;
    return static_cast<i64>(low & 0xFFFF);
  }
  const i64 j = 1 + E / 64;
  const unsigned r = static_cast<unsigned>(E % 64);
  words::copy(dst + 1, x + 1, j - 1);
  const u64 before = j == 1 ? 1 : x[j - 1];  // the word ending the integer before word j
  i64 result;
  i64 cleared_from;
  if (r != 0) {
    const u64 xj = x[j];
    dst[j] = xj & (kAllOnes << (64 - r));
    const u64 low = (before << r) | (xj >> (64 - r));
    *out = low;
    result = static_cast<i64>(low & 0xFFFF);
    cleared_from = j + 1;
  } else {
    result = static_cast<i64>(before & 7);
    cleared_from = j;
  }
  words::fill(dst + cleared_from, n + 1 - cleared_from, 0);
  dst[0] = ew;
  return result;
}

extern "C" int64_t morvel_add_reduction(const uint64_t *x, int64_t mode, uint64_t *dst, int64_t n, int64_t *k) {
  n = outer_int(n);
  mode = outer_int(mode);
  if (n < 1 || n > kMaxConstantPrecision) return 0;
  const u64 *P = mode == 2 ? tables::morvel_ln2 : tables::piq;
  const u64 ew = x[0];

  if (ew <= kBelowHalf || morvel_float_lt(x, P, n)) {
    words::copy(dst, x, n + 1);
    *k = 0;
    return 0;
  }

  u64 B[kMaxConstantPrecision + 1];
  u64 Q[kMaxConstantPrecision + 1];
  auto widen = [&](i64 M) {
    words::copy(B, x, n + 1);
    words::fill(B + n + 1, M - n, 0);
  };

  if (ew == kHalfExp) {  // P <= x < 1: one subtraction
    const i64 M = 2 * n + 1 < kMaxConstantPrecision ? 2 * n + 1 : kMaxConstantPrecision;
    widen(M);
    morvel_float_sub(B, B, mode == 2 ? tables::morvel_ln2 : tables::pih, M);
    words::copy(dst, B, n + 1);
    *k = 1;
    return 1;
  }

  const i64 E = unbiased(ew);
  i64 M = E < 64 * n + 1 ? 2 * n + 1 : n + (E + 1 + 63) / 64;
  if (M > kMaxConstantPrecision) M = kMaxConstantPrecision;
  widen(M);

  i64 j;
  if (E <= kDirectMultipleExp) {
    j = multiple_from_leading_words(x, P, n);
    if (j < 0) {
      morvel_float_div(Q, B, P, M);
      const i64 eq = unbiased(Q[0]);
      j = eq == 0 ? 1 : static_cast<i64>((u64{1} << eq) | (Q[1] >> (64 - eq)));
    }
    *k = j;
    if (mode == 3 && (j & 1)) ++j;
    morvel_float_imul(Q, P, j, M);
  } else {
    morvel_float_div(Q, B, P, M);
    j = morvel_modf(Q, Q, reinterpret_cast<u64 *>(k), M);
    morvel_float_mul(Q, P, Q, M);
    if (mode == 3 && (j & 1)) {
      ++j;
      morvel_float_add(Q, Q, P, M);
    }
  }
  morvel_float_sub(B, B, Q, M);
  words::copy(dst, B, n + 1);
  return mode == 3 ? (j / 2) % 4 : j % 4;
}
