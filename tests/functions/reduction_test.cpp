// Argument reduction by ln 2 and pi/2, and the integer part it uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "conversion/constants.h"
#include "lumval.h"
#include "tests/functions/func_support.h"

using namespace lvtest;
namespace tables = lumval::tables;

namespace {

// ---- morvel_modf ----------------------------------------------------------------

TEST(ModfLowBits, Cases) {
  const int64_t n = 3;
  constexpr uint64_t kUntouched = 0xC0FFEE;
  struct Case {
    Words x;
    Words dst;
    uint64_t out;
    int64_t result;
  };
  const Case cases[] = {
      {from_double(2.75, n), from_double(2, n), 2, 2},
      {from_double(1.5, n), from_double(1, n), kUntouched, 1},
      {from_double(-3.5, n), from_double(-3, n), 3, 3},
      {from_double(0.75, n), Words(n + 1, 0), 0, 0},
      {from_double(0x1p40 + 0x1p-3 + 0x10005, n), from_double(0x1p40 + 0x10005, n), (1ull << 40) + 0x10005, 5},
      // 2^64 + 5: the integer ends on a word boundary
      {num(n, kBias + 64, {5, 0x8000000000000000ull}), num(n, kBias + 64, {5}), kUntouched, 5},
      // E = 130 > 64n - 64: a bit of word 3 above the point, the rest below
      {num(n, kBias + 130, {1, 2, 0xC000000000000001ull}), num(n, kBias + 130, {1, 2, 0xC000000000000000ull}), 0xB,
       0xB},
      // E > 64n: the number is its own integer part
      {num(n, kBias + 200, {1, 2, 0x8000000000000003ull}), num(n, kBias + 200, {1, 2, 0x8000000000000003ull}), 0x300,
       0x300},
      {num(n, kBias + 300, {1, 2, 3}), num(n, kBias + 300, {1, 2, 3}), 0, 0},
      {num(n, kInf, {1, 2, 3}), num(n, kInf, {1, 2, 3}), 0, 0},
  };
  for (const Case &c : cases) {
    Words dst(n + 1, 0x55);
    uint64_t out = kUntouched;
    EXPECT_EQ(morvel_modf(c.x.data(), dst.data(), &out, n), c.result) << hex(c.x);
    EXPECT_EQ(dst, c.dst) << hex(c.x);
    EXPECT_EQ(out, c.out) << hex(c.x);
    Words same = c.x;  // in place
    out = kUntouched;
    morvel_modf(same.data(), same.data(), &out, n);
    EXPECT_EQ(same, c.dst);
  }
}

// ---- reduction ------------------------------------------------------------------

// x - k P with P = ln 2 (mode 2) or x - J pi/2 (mode 3), exactly.
void exact_reduced(mpfr_ptr v, const Words &x, int64_t n, int mode, int64_t j) {
  Mp p(64 * 1100);
  if (mode == 2) {
    mpfr_const_log2(p, MPFR_RNDN);
  } else {
    mpfr_const_pi(p, MPFR_RNDN);
    mpfr_div_2ui(p, p, 1, MPFR_RNDN);
  }
  mpfr_mul_si(p, p, j, MPFR_RNDN);
  to_mpfr(v, x.data(), n);
  mpfr_sub(v, v, p, MPFR_RNDN);
}

TEST(Reduction, WorkedExamples) {
  const int64_t n = 3;
  struct Case {
    double x;
    int mode;
    int64_t k, result, multiple;  // multiple: of ln 2 or pi/2 taken away
  };
  for (const Case c : {Case{0, 3, 0, 0, 0}, Case{0.25, 3, 0, 0, 0}, Case{0.6, 3, 0, 0, 0}, Case{-5, 3, 0, 0, 0},
                       Case{0.5, 2, 0, 0, 0}, Case{0.7, 2, 1, 1, 1}, Case{1, 2, 1, 1, 1}, Case{0.9, 3, 1, 1, 1},
                       Case{3, 3, 3, 2, 2}, Case{100, 2, 144, 0, 144}, Case{7, 3, 8, 0, 4}}) {
    const Words x = from_double(c.x, n);
    Words dst(n + 1, 0x77);
    int64_t k = -99;
    EXPECT_EQ(morvel_add_reduction(x.data(), c.mode, dst.data(), n, &k), c.result) << c.x;
    EXPECT_EQ(k, c.k) << c.x;
    if (c.multiple == 0) {
      EXPECT_EQ(dst, x) << c.x;
      continue;
    }
    Mp want(64 * n + 512);
    exact_reduced(want, x, n, c.mode, c.multiple);
    EXPECT_EQ(mpfr_signbit(want) != 0, (dst[0] >> 63) != 0) << c.x;
    const double err = units_below(dst.data(), n, want);
    EXPECT_GE(err, -1.0) << c.x;
    EXPECT_LT(err, 2.0) << c.x;
  }
}

// Any other mode reduces by pi/4 as mode 3 does below 1, and from 1 on keeps
// j = floor(x/(pi/4)) as it is: y = x - j pi/4, result j mod 4. From 2^30 on
// *k holds the low 64 bits of the multiple, and is left alone when the
// multiple's integer part ends on a word boundary.
TEST(Reduction, OtherModesAndTheMultiplesLowBits) {
  const int64_t n = 3;
  Mp piq(64 * 1100);
  mpfr_const_pi(piq, MPFR_RNDN);
  mpfr_div_2ui(piq, piq, 2, MPFR_RNDN);
  for (double v : {0.5, 0.9, 3.0, 100.0, 1e12}) {
    const Words x = from_double(v, n);
    Words d3(n + 1), d5(n + 1);
    int64_t k3 = -1, k5 = -1;
    const int64_t q3 = morvel_add_reduction(x.data(), 3, d3.data(), n, &k3);
    const int64_t q5 = morvel_add_reduction(x.data(), 5, d5.data(), n, &k5);
    EXPECT_EQ(k5, k3) << v;
    if (v < 1) {
      EXPECT_EQ(q5, q3) << v;
      EXPECT_EQ(d5, d3) << v;
      continue;
    }
    EXPECT_EQ(q5, k3 % 4) << v;
    Mp want(64 * 1100), jp(64 * 1100);
    mpfr_mul_si(jp, piq, k3, MPFR_RNDN);
    to_mpfr(want, x.data(), n);
    mpfr_sub(want, want, jp, MPFR_RNDN);
    const double err = units_below(d5.data(), n, want);
    EXPECT_GE(err, -1.0) << v;
    EXPECT_LT(err, 2.0) << v;
  }
  for (int64_t E : {62, 64, 100, 128}) {
    const Words x = num(n, kBias + E, {0x5555555555555555ull, 0x1234});
    int64_t k = -7;
    Words dst(n + 1);
    morvel_add_reduction(x.data(), 3, dst.data(), n, &k);
    Mp j(64 * 1100);
    to_mpfr(j, x.data(), n);
    mpfr_div(j, j, piq, MPFR_RNDN);
    mpfr_floor(j, j);
    if ((mpfr_get_exp(j) - 1) % 64 == 0) {
      EXPECT_EQ(k, -7) << E << ": not written";
      continue;
    }
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, j, MPFR_RNDN);
    EXPECT_EQ(static_cast<uint64_t>(k), mpz_getlimbn(z, 0)) << E;
    mpz_clear(z);
  }
}

// The reduction as written, the multiple always read from the full quotient.
int64_t literal_reduction(const Words &x, int mode, Words &dst, int64_t n, int64_t &k) {
  const uint64_t *P = mode == 2 ? tables::morvel_ln2 : tables::piq;
  if (x[0] <= kBias - 2 || morvel_float_lt(x.data(), P, n)) {
    dst = x;
    k = 0;
    return 0;
  }
  Words B(1025, 0), Q(1025, 0);
  std::copy(x.begin(), x.end(), B.begin());
  if (x[0] == kBias - 1) {
    const int64_t M = std::min<int64_t>(2 * n + 1, 1024);
    morvel_float_sub(B.data(), B.data(), mode == 2 ? tables::morvel_ln2 : tables::pih, M);
    std::copy(B.begin(), B.begin() + n + 1, dst.begin());
    k = 1;
    return 1;
  }
  const int64_t E = static_cast<int64_t>(x[0] - kBias);
  int64_t M = E < 64 * n + 1 ? 2 * n + 1 : n + (E + 64) / 64;
  M = std::min<int64_t>(M, 1024);
  morvel_float_div(Q.data(), B.data(), P, M);
  int64_t j;
  if (E <= 29) {
    const int64_t eq = static_cast<int64_t>(Q[0] - kBias);
    j = eq == 0 ? 1 : static_cast<int64_t>((1ull << eq) | (Q[1] >> (64 - eq)));
    k = j;
    if (mode == 3 && (j & 1)) ++j;
    morvel_float_imul(Q.data(), P, j, M);
  } else {
    j = morvel_modf(Q.data(), Q.data(), reinterpret_cast<uint64_t *>(&k), M);
    morvel_float_mul(Q.data(), P, Q.data(), M);
    if (mode == 3 && (j & 1)) {
      ++j;
      morvel_float_add(Q.data(), Q.data(), P, M);
    }
  }
  morvel_float_sub(B.data(), B.data(), Q.data(), M);
  std::copy(B.begin(), B.begin() + n + 1, dst.begin());
  return mode == 3 ? (j / 2) % 4 : j % 4;
}

// Arguments whose quotient by P lies within a few units of an integer take
// the full division; all others read the multiple from the leading words.
// Both give the words of the reduction as written.
TEST(Reduction, SameWordsAsTheStepsAsWritten) {
  Rng rng(17);
  for (int64_t n : {2, 3, 4, 9, 33, 200}) {
    for (int mode : {2, 3}) {
      const uint64_t *P = mode == 2 ? tables::morvel_ln2 : tables::piq;
      const int count = n < 50 ? 400 : 40;
      for (int i = 0; i < count; ++i) {
        Words x = random_number(rng, n, -2, 40);
        x[0] &= ~kSign;
        if (i % 3 == 0) {
          // near an integer multiple j of P: P j at n words, moved a few units
          const int64_t j = 1 + static_cast<int64_t>(rng() % (1ull << (1 + rng() % 30)));
          morvel_float_imul(x.data(), P, j, n);
          const int64_t units = static_cast<int64_t>(rng() % 7) - 3;
          for (int64_t u = 0; u < (units < 0 ? -units : units); ++u) {
            int64_t w = n;
            if (units > 0) {
              while (++x[w] == 0) --w;
            } else {
              while (x[w]-- == 0) --w;
            }
          }
        }
        Words got(n + 1), want(n + 1);
        int64_t k_got = -1, k_want = -2;
        const int64_t r_got = morvel_add_reduction(x.data(), mode, got.data(), n, &k_got);
        const int64_t r_want = literal_reduction(x, mode, want, n, k_want);
        ASSERT_EQ(r_got, r_want) << "n=" << n << " mode=" << mode << " " << hex(x);
        ASSERT_EQ(k_got, k_want) << "n=" << n << " mode=" << mode << " " << hex(x);
        ASSERT_EQ(got, want) << "n=" << n << " mode=" << mode << " " << hex(x);
      }
    }
  }
}

TEST(Reduction, ResultMayShareTheArgumentsStorage) {
  const int64_t n = 4;
  for (double v : {0.3, 0.8, 5.5, 1e6, 1e12}) {
    for (int mode : {2, 3}) {
      Words x = from_double(v, n), dst(n + 1);
      int64_t k1 = 0, k2 = 0;
      const int64_t r = morvel_add_reduction(x.data(), mode, dst.data(), n, &k1);
      EXPECT_EQ(morvel_add_reduction(x.data(), mode, x.data(), n, &k2), r);
      EXPECT_EQ(x, dst);
      EXPECT_EQ(k1, k2);
    }
  }
}

// Large arguments: the working precision grows with the exponent, up to its
// cap of 1024 words; the reduced value stays within [-pi/4, pi/4] and nothing
// is written beyond dst's n+1 words. The constants hold 1023 significant
// words, so j P is exact to n words below the point while
// n + ceil((E+1)/64) <= 1023.
TEST(Reduction, LargeArgumentsUpToTheCap) {
  Rng rng(23);
  const int64_t n = 3;
  for (int64_t E : {30, 63, 64, 200, 5000, 64 * 1019, 64 * 1020, 65535}) {
    Words x = random_number(rng, n, E, E);
    x[0] &= ~kSign;
    Words dst(n + 2, 0x5A5A);
    int64_t k = 0;
    const int64_t q = morvel_add_reduction(x.data(), 3, dst.data(), n, &k);
    EXPECT_EQ(dst[n + 1], 0x5A5Au) << E;
    EXPECT_LE(dst[0] & kInf, kBias - 1) << E << ": |y| < 1";
    EXPECT_GE(q, 0);
    EXPECT_LE(q, 3);
    if (n + (E + 64) / 64 <= 1023) {
      Mp want(64 * 1200), pih(64 * 1200), J(64 * 1200);
      mpfr_const_pi(pih, MPFR_RNDN);
      mpfr_div_2ui(pih, pih, 1, MPFR_RNDN);
      to_mpfr(want, x.data(), n);
      mpfr_div(J, want, pih, MPFR_RNDN);
      mpfr_round(J, J);  // nearest, halves up
      mpfr_mul(pih, pih, J, MPFR_RNDN);
      mpfr_sub(want, want, pih, MPFR_RNDN);
      mpfr_fmod_ui(J, J, 4, MPFR_RNDN);
      EXPECT_EQ(mpfr_get_si(J, MPFR_RNDN), q) << E;
      const double err = units_below(dst.data(), n, want);
      EXPECT_GE(err, -1.0) << E;
      EXPECT_LT(err, 2.0) << E;
    }
  }
}

}  // namespace
