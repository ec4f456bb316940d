/*
 * Converts between numbers of n mantissa words (word 0 holds the sign and biased exponent, words
 * 1..n the fraction F of 1.F) and MPFR values. to_mpfr scales an integer significand by a power of
 * two. cut truncates toward zero, keeping the next 64 bits and a sticky flag. from_mpfr expects
 * both of those to be zero.
 */
#include "tests/support/oracle.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace lvtest {

void widen_mpfr_range() {
  // The static initializer runs once, however often the helpers call this.
  static const bool done = [] {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    return true;
  }();
  (void)done;
}

void to_mpfr(mpfr_ptr r, const uint64_t *x, int64_t n) {
  widen_mpfr_range();
  const bool neg = (x[0] & kSign) != 0;
  const uint64_t e = x[0] & kInf;
  // The exponent field alone decides zero and infinity, whatever the fraction words hold.
  if (e == 0) {
    mpfr_set_zero(r, neg ? -1 : 1);
    return;
  }
  if (e == kInf) {
    mpfr_set_inf(r, neg ? -1 : 1);
    return;
  }
  // significand 1.F as the integer 2^(64n) + F, most significant word first
  std::vector<uint64_t> be(static_cast<size_t>(n + 1));
  be[0] = 1;
  for (int64_t i = 1; i <= n; ++i) be[static_cast<size_t>(i)] = x[i];
  mpz_t z;
  mpz_init(z);
  mpz_import(z, be.size(), 1, sizeof(uint64_t), 0, 0, be.data());
  if (neg) mpz_neg(z, z);
  // Value = (2^(64n) + F) * 2^(e - kBias - 64n) = 1.F * 2^(e - kBias); for n = 2, z has 129 bits.
  const long scale = static_cast<long>(static_cast<int64_t>(e) - static_cast<int64_t>(kBias)) - 64 * n;
  const int inexact = mpfr_set_z_2exp(r, z, scale, MPFR_RNDN);
  mpz_clear(z);
  EXPECT_EQ(inexact, 0) << "oracle precision too small for " << hex(x, n + 1);
}

Cut cut(mpfr_srcptr r, int64_t n) {
  widen_mpfr_range();
  Cut out;
  out.c.assign(static_cast<size_t>(n + 1), 0);
  out.next = 0;
  out.sticky = false;
  if (!mpfr_number_p(r) || mpfr_zero_p(r)) {
    ADD_FAILURE() << "cut() needs a finite nonzero value";
    return out;
  }
  mpz_t z;
  mpz_init(z);
  const long scale = mpfr_get_z_2exp(z, r);  // r = z * 2^scale
  const bool neg = mpz_sgn(z) < 0;
  mpz_abs(z, z);
  // mpfr_get_exp puts the mantissa in [1/2, 1), hence the minus 1.
  const long e = mpfr_get_exp(r) - 1;  // |r| in [2^e, 2^(e+1))
  // want Z = floor(|r| * 2^(64n + 64 - e)): 64n+65 bits
  const long shift = scale - (e - 64 * n - 64);
  if (shift >= 0) {
    mpz_mul_2exp(z, z, static_cast<mp_bitcnt_t>(shift));
  } else {
    // Sticky is set when the lowest set bit of z lies among the bits being shifted out.
    out.sticky = mpz_scan1(z, 0) < static_cast<mp_bitcnt_t>(-shift);
    mpz_fdiv_q_2exp(z, z, static_cast<mp_bitcnt_t>(-shift));
  }
  std::vector<uint64_t> be(static_cast<size_t>(n + 2), 0);  // 1, c1..cn, next
  size_t count = 0;
  std::vector<uint64_t> tmp(static_cast<size_t>(n + 3), 0);
  mpz_export(tmp.data(), &count, 1, sizeof(uint64_t), 0, 0, z);
  EXPECT_EQ(count, static_cast<size_t>(n + 2));
  // Right-aligns the exported words so that, with count n + 2, be[0] holds the leading 1.
  for (size_t i = 0; i < count && i < be.size(); ++i) be[be.size() - count + i] = tmp[i];
  mpz_clear(z);
  for (int64_t i = 1; i <= n; ++i) out.c[static_cast<size_t>(i)] = be[static_cast<size_t>(i)];
  out.next = be[static_cast<size_t>(n + 1)];
  out.c[0] = static_cast<uint64_t>(static_cast<int64_t>(kBias) + e) | (neg ? kSign : 0);
  return out;
}

Words from_mpfr(mpfr_srcptr r, int64_t n) {
  if (mpfr_zero_p(r)) return num(n, mpfr_signbit(r) ? kSign : 0);
  if (mpfr_inf_p(r)) return num(n, kInf | (mpfr_signbit(r) ? kSign : 0));
  Cut k = cut(r, n);
  // The truncated words are the exact value only when the guard word is zero.
  EXPECT_EQ(k.guard(), 0u) << "value does not fit " << n << " words";
  return k.c;
}

}  // namespace lvtest
