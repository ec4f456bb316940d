// The exponential: special and threshold arguments, and its error against
// MPFR (its kernel: series_kernels_test.cpp, accuracy_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>

#include "lumval.h"
#include "tests/functions/func_support.h"

using namespace lvtest;

namespace {

// Unlike asin, this helper does not resize r. Callers must pass n+1 words, and the work array of
// 2n+4 words is filled with 0xABCD.
uint64_t exp_of(Words &r, const Words &x, int64_t n) {
  Words work(2 * n + 4, 0xABCD);
  return morvel_float_exp(r.data(), x.data(), n, work.data());
}

TEST(Exp, ZeroGivesOne) {
  // Zero of either sign, whatever its mantissa words, gives exactly one with guard 0.
  for (uint64_t z : {uint64_t{0}, kSign}) {
    Words r(4, 0x77);
    EXPECT_EQ(exp_of(r, num(3, z, {1, 2, 3}), 3), 0u);
    EXPECT_EQ(r, num(3, kBias));
  }
}

TEST(Exp, FromTwoToTheSixtyOnOverflowOrUnderflow) {
  const int64_t n = 3;
  // Exponent kBias+60 is |x| >= 2^60. From there positive arguments give infinity and negative
  // ones zero, each with guard 0, up to and including infinity.
  for (uint64_t e : {kBias + 60, kBias + 61, kBias + 5000, kInf}) {
    Words r(n + 1, 0x77);
    EXPECT_EQ(exp_of(r, num(n, e, {1, 2, 3}), n), 0u);
    EXPECT_EQ(r, num(n, kInf)) << std::hex << e;
    r.assign(n + 1, 0x77);
    EXPECT_EQ(exp_of(r, num(n, kSign | e, {1, 2, 3}), n), 0u);
    EXPECT_EQ(r, num(n, 0)) << std::hex << e;
  }
  // just below 2^60 the result is computed: its exponent is floor(x / ln 2)
  for (uint64_t sign : {uint64_t{0}, kSign}) {
    const Words x = num(n, sign | (kBias + 59), {~0ull, ~0ull, ~0ull});
    Words r(n + 1);
    exp_of(r, x, n);
    Mp v(1024);
    to_mpfr(v, x.data(), n);
    mpfr_exp(v, v, MPFR_RNDN);
    // MPFR keeps its mantissas in [1/2, 1), so its exponent is one above the library's exponent
    // for the same value.
    EXPECT_EQ(static_cast<int64_t>(r[0] - kBias), mpfr_get_exp(v) - 1);
    EXPECT_LT(std::fabs(units_below(r.data(), n, v)), 2.0);
  }
}

TEST(Exp, TinyArgumentsGiveExactlyOne) {
  for (int64_t n : {2, 7}) {
    // For n = 2, e is kBias-195, and with an all-ones word x stays below 2^-194.
    const uint64_t e = kBias - static_cast<uint64_t>(64 * (n + 1) + 3);
    for (uint64_t sign : {uint64_t{0}, kSign}) {
      Words r(n + 1, 0x77);
      EXPECT_EQ(exp_of(r, num(n, sign | e, {~0ull}), n), 0u);
      EXPECT_EQ(r, num(n, kBias));
    }
    // up to 2^(-64(n+1)) the argument lies below the series' array
    Words r(n + 1);
    // At e+2, x is still below 2^(-64(n+1)), so the result is exactly one with guard 0.
    EXPECT_EQ(exp_of(r, num(n, e + 2, {~0ull}), n), 0u);
    EXPECT_EQ(r, num(n, kBias));
    // At e+3, x is in [2^-192, 2^-191) for n = 2. It adds one unit to the guard while the n words
    // stay 1.
    EXPECT_EQ(exp_of(r, num(n, e + 3, {~0ull}), n), 1u) << "2^(-64(n+1)) is one unit of the internal last word";
    EXPECT_EQ(r, num(n, kBias));
  }
}

TEST(Exp, OneGivesTheConstantE) {
  for (int64_t n : {2, 10, 100}) {
    Words r(n + 1), e(n + 1);
    exp_of(r, num(n, kBias), n);
    // The constant read with n words must equal the n+1-word result exactly, header included.
    morvel_float_ctolv("e", e.data(), n);
    EXPECT_EQ(r, e) << "n=" << n;
  }
}

TEST(Exp, ResultMayShareTheArgumentsStorage) {
  Rng rng(4);
  for (int i = 0; i < 20; ++i) {
    // Precisions range from 2 to 11. Computing in place on x must reproduce both the separate
    // result and its guard.
    const int64_t n = 2 + static_cast<int64_t>(rng() % 10);
    Words x = random_number(rng, n, -10, 10);
    Words r(n + 1);
    const uint64_t g = exp_of(r, x, n);
    EXPECT_EQ(exp_of(x, x, n), g);
    EXPECT_EQ(x, r);
  }
}

TEST(Exp, PrecisionOutsideTheStackArraysWritesNothing) {
  Words x(1030, 0), r(1030, 0x77), work(3000, 0x88);
  x[0] = kBias;
  // These precisions lie outside the range the function accepts. Each call returns 0 and neither r
  // nor work changes.
  for (int64_t n : {0, -1, 1023, 4000}) {
    EXPECT_EQ(morvel_float_exp(r.data(), x.data(), n, work.data()), 0u);
    EXPECT_EQ(r, Words(1030, 0x77));
    EXPECT_EQ(work, Words(3000, 0x88));
  }
}

// Positive arguments: the internal (n+1)-word result within a few units of
// its last word. Negative ones: the quotient 1 / e^y within a few units of
// the n-word result.
TEST(Exp, NearTheExactValue) {
  Rng rng(31);
  for (int64_t n : {2, 3, 8}) {
    for (int i = 0; i < 1500; ++i) {
      const Words x = random_number(rng, n, -140, 40);
      Words r(n + 1);
      const uint64_t g = exp_of(r, x, n);
      // 512 bits beyond the n words keep MPFR's rounding far below the 4-unit tolerance.
      Mp v(64 * n + 512);
      to_mpfr(v, x.data(), n);
      mpfr_exp(v, v, MPFR_RNDN);
      // Negative arguments are measured on the n words alone. Positive ones are measured with the
      // guard as word n+1.
      const double err = (x[0] & kSign) ? units_below(r.data(), n, v) : internal_units_below(r, g, n, v);
      ASSERT_GT(err, -4.0) << hex(x);
      ASSERT_LT(err, 4.0) << hex(x);
    }
  }
}

}  // namespace
