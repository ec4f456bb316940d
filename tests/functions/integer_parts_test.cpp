// Integer part, ceiling, floor and remainder.
#include <gtest/gtest.h>

#include "functions/domain_checks.h"
#include "lumval.h"
#include "tests/functions/func_support.h"

using namespace lvtest;

namespace {

TEST(Modf, SplitsAtTheBinaryPoint) {
  const int64_t n = 3;
  struct Case {
    double x, ip, fp;
  };
  for (const Case c : {Case{2.5, 2, 0.5}, Case{-2.5, -2, -0.5}, Case{-3, -3, 0}, Case{2.75, 2, 0.75},
                       Case{1e15 + 0.25, 1e15, 0.25}, Case{1, 1, 0}}) {
    const Words x = from_double(c.x, n);
    // Both outputs start as 0x99 in every word, so any word the routine leaves unwritten fails the
    // comparison.
    Words ip(n + 1, 0x99), fp(n + 1, 0x99);
    morvel_float_modf(x.data(), ip.data(), fp.data(), n);
    EXPECT_EQ(ip, from_double(c.ip, n)) << c.x;
    // A zero fraction is checked only in its exponent word, so the mantissa words it leaves behind
    // do not matter.
    if (c.fp == 0) {
      EXPECT_EQ(fp[0], 0u) << c.x << ": a whole x has the fraction +0 (exponent word only)";
    } else {
      EXPECT_EQ(fp, from_double(c.fp, n)) << c.x;
    }
  }
}

TEST(Modf, BelowOneTheFractionIsTheNumberItself) {
  const int64_t n = 2;
  // The exponent words of 0.5 and -0.5 in magnitude band, then -0 and +0. All are below one in
  // magnitude, so the integer part is n+1 zero words and the fraction is x itself.
  for (uint64_t e : {kBias - 1, kSign | (kBias - 1), kSign, uint64_t{0}}) {
    const Words x = num(n, e, {0x8000000000000000ull, 7});
    Words ip(n + 1, 0x99), fp(n + 1, 0x99);
    morvel_float_modf(x.data(), ip.data(), fp.data(), n);
    EXPECT_EQ(ip, Words(n + 1, 0));
    EXPECT_EQ(fp, x);
    // Passing the same buffer as both x and fp must still leave x unchanged.
    Words same = x;  // fp may be x's storage
    morvel_float_modf(same.data(), ip.data(), same.data(), n);
    EXPECT_EQ(same, x);
  }
}

TEST(Modf, WholeMantissaAboveTheBinaryPoint) {
  const int64_t n = 2;
  // With n = 2 the mantissa holds 128 bits, so an exponent of 128 or more puts every bit above the
  // binary point and the integer part is x itself. The fraction of infinity is not checked.
  for (uint64_t E : {uint64_t{128}, uint64_t{129}, uint64_t{5000}, kBias}) {  // kBias: infinity
    const Words x = num(n, kSign | (kBias + E), {0x123, 0x8000000000000001ull});
    Words ip(n + 1), fp(n + 1, 0x99);
    morvel_float_modf(x.data(), ip.data(), fp.data(), n);
    EXPECT_EQ(ip, x) << E;
    if (E != kBias) {
      EXPECT_EQ(fp[0], 0u) << E;
    }
  }
  // E = 64n - 1 keeps the top 63 bits of the last word
  const Words x = num(n, kBias + 127, {0x123, 0x8000000000000001ull});
  // With an exponent of 127 the last mantissa bit weighs 2^(127-128) = 1/2. The integer part loses
  // that bit, and the fraction is 0.5.
  Words ip(n + 1), fp(n + 1);
  morvel_float_modf(x.data(), ip.data(), fp.data(), n);
  EXPECT_EQ(ip, num(n, kBias + 127, {0x123, 0x8000000000000000ull}));
  EXPECT_EQ(fp, num(n, kBias - 1));
}

TEST(CeilFloor, HalvesAndWholes) {
  const int64_t n = 2;
  struct Case {
    double x, ceil, floor;
  };
  // 2^70 + 2^10 is whole and lies beyond one 64-bit word, so ceil and floor must both return it
  // unchanged.
  for (const Case c : {Case{0.5, 1, 0}, Case{-0.5, 0, -1}, Case{2, 2, 2}, Case{-2, -2, -2}, Case{2.25, 3, 2},
                       Case{-2.25, -2, -3}, Case{0x1p70 + 0x1p10, 0x1p70 + 0x1p10, 0x1p70 + 0x1p10}}) {
    const Words x = from_double(c.x, n);
    Words r(n + 1, 0x77), work(n + 1, 0x77);
    morvel_float_ceil(r.data(), x.data(), n, work.data());
    EXPECT_EQ(r, from_double(c.ceil, n)) << "ceil " << c.x;
    morvel_float_floor(r.data(), x.data(), n, work.data());
    EXPECT_EQ(r, from_double(c.floor, n)) << "floor " << c.x;
  }
  // A zero of either sign, even with stray mantissa words 5 and 6, gives +0 in every word from
  // both ceil and floor.
  for (uint64_t zero : {uint64_t{0}, kSign}) {
    const Words x = num(n, zero, {5, 6});
    Words r(n + 1, 0x77), work(n + 1);
    morvel_float_ceil(r.data(), x.data(), n, work.data());
    EXPECT_EQ(r, Words(n + 1, 0));
    r.assign(n + 1, 0x77);
    morvel_float_floor(r.data(), x.data(), n, work.data());
    EXPECT_EQ(r, Words(n + 1, 0));
  }
}

// Integer parts are exact at every precision: compare with MPFR's.
TEST(IntegerParts, ExactAgainstMpfr) {
  Rng rng(8);
  for (int64_t n : {2, 3, 8, 40}) {
    for (int i = 0; i < 400; ++i) {
      const Words x = random_number(rng, n, -3, 64 * n + 2);
      Mp v(bits(n)), t(bits(n));
      to_mpfr(v, x.data(), n);
      Words ip(n + 1), fp(n + 1), r(n + 1), work(n + 1);
      morvel_float_modf(x.data(), ip.data(), fp.data(), n);
      mpfr_trunc(t, v);
      // MPFR's zero is compared as n+1 zero words, that is +0.
      const Words want_ip = mpfr_zero_p(t) ? Words(n + 1, 0) : from_mpfr(t, n);
      ASSERT_EQ(ip, want_ip) << hex(x);
      // v minus its truncation needs no more bits than v, so MPFR's fraction here is exact.
      mpfr_sub(t, v, t, MPFR_RNDN);
      if (mpfr_zero_p(t)) {
        ASSERT_EQ(fp[0], 0u) << hex(x);
      } else {
        ASSERT_EQ(fp, from_mpfr(t, n)) << hex(x);
      }
      morvel_float_ceil(r.data(), x.data(), n, work.data());
      mpfr_ceil(t, v);
      ASSERT_EQ(r, mpfr_zero_p(t) ? Words(n + 1, 0) : from_mpfr(t, n)) << hex(x);
      morvel_float_floor(r.data(), x.data(), n, work.data());
      mpfr_floor(t, v);
      ASSERT_EQ(r, mpfr_zero_p(t) ? Words(n + 1, 0) : from_mpfr(t, n)) << hex(x);
    }
  }
}

uint64_t fmod_of(Words &r, const Words &x, const Words &y, int64_t n) {
  // The work buffer starts as 0x42 so that no result can depend on zeroed scratch.
  Words work(n + 1, 0x42);
  return morvel_float_fmod(r.data(), x.data(), y.data(), n, work.data());
}

TEST(Fmod, RemainderHasTheSignOfTheDividend) {
  const int64_t n = 2;
  struct Case {
    double x, y, r;
  };
  for (const Case c :
       {Case{7, 3, 1}, Case{-7, 3, -1}, Case{7, -3, 1}, Case{7.5, 2, 1.5}, Case{1, 3, 1}, Case{0x1p100, 3, 1}}) {
    Words r(n + 1);
    // For example, 2^100 = 4^50 leaves 1 mod 3. Every case here expects a returned word of 0.
    EXPECT_EQ(fmod_of(r, from_double(c.x, n), from_double(c.y, n), n), 0u);
    EXPECT_EQ(r, from_double(c.r, n)) << c.x << " mod " << c.y;
  }
  Words r(n + 1, 0x33);
  fmod_of(r, from_double(0, n), from_double(3, n), n);
  // Shifting left drops the sign bit, so a zero of either sign passes.
  EXPECT_EQ(r[0] << 1, 0u) << "a zero dividend gives a zero";
}

// Where the product y trunc(x/y) fits n words, every step is exact but the
// quotient, and the remainder is MPFR's.
TEST(Fmod, ShortDivisorsGiveTheExactRemainder) {
  Rng rng(12);
  for (int64_t n : {2, 5, 17}) {
    for (int i = 0; i < 300; ++i) {
      const Words x = random_number(rng, n, -20, 40);
      Words y = random_number(rng, n, -20, 20);
      // y keeps only the top 32 bits of its first mantissa word. The product y·trunc(x/y) then
      // stays within n words.
      std::fill(y.begin() + 2, y.end(), 0);
      y[1] &= ~0xFFFFFFFFull;
      Words r(n + 1);
      const uint64_t g = fmod_of(r, x, y, n);
      Mp vx(bits(n)), vy(bits(n)), want(bits(n));
      to_mpfr(vx, x.data(), n);
      to_mpfr(vy, y.data(), n);
      mpfr_fmod(want, vx, vy, MPFR_RNDN);
      EXPECT_EQ(g, 0u);
      // A zero remainder is compared in its exponent word, with MPFR's sign.
      ASSERT_EQ(r, mpfr_zero_p(want) ? num(n, mpfr_signbit(want) ? kSign : 0) : from_mpfr(want, n))
          << hex(x) << " mod " << hex(y);
    }
  }
}

TEST(Fmod, ZeroDivisorEndsTheProcess) {
  for (uint64_t zero : {uint64_t{0}, kSign}) {
    const Words y = num(2, zero, {1, 2});
    EXPECT_TRUE(lumval::domain_checks::fmod_domain_error(y.data()));
    expect_domain_error(
        [&] {
          Words r(3);
          fmod_of(r, from_double(5, 2), y, 2);
        },
        "fmod: domain error\n", hex(y));
  }
  // An exponent word of 1 and minus infinity are not domain errors for the divisor.
  EXPECT_FALSE(lumval::domain_checks::fmod_domain_error(num(2, 1).data()));
  EXPECT_FALSE(lumval::domain_checks::fmod_domain_error(num(2, kSign | kInf).data()));
}

}  // namespace
