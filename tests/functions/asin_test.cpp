// Arcsine: the special arguments, the domain error, symmetry and aliasing,
// and the error against MPFR on both sides of the reflection threshold.
#include <gtest/gtest.h>

#include <cmath>

#include "lumval.h"
#include "tests/functions/func_support.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kThreshold = 0xBB67AE8584CAA73Cull;  // sqrt(3)/2 = 0.5 * 1.threshold

uint64_t asin(Words &r, const Words &x, int64_t n) {
  Words work(static_cast<size_t>(5 * n + 10), 0xDEAD);
  r.assign(static_cast<size_t>(n + 1), 0xBEEF);
  return morvel_float_asin(r.data(), x.data(), n, work.data());
}

TEST(Asin, ZerosAndPlusMinusOne) {
  for (int64_t n : {2, 7}) {
    Words pi(static_cast<size_t>(n + 2));
    morvel_float_ctolv("pi", pi.data(), n + 1);
    for (uint64_t sign : {uint64_t{0}, kSign}) {
      for (bool in_place : {false, true}) {
        Words r, zero = num(n, sign, {1, 2}), one = num(n, sign | kBias);
        Words work(static_cast<size_t>(5 * n + 10));
        uint64_t g;
        if (in_place) {
          r = zero;
          g = morvel_float_asin(r.data(), r.data(), n, work.data());
        } else {
          g = asin(r, zero, n);
        }
        EXPECT_EQ(r, num(n, sign)) << "zero, in place " << in_place;
        EXPECT_EQ(g, 0u);
        if (in_place) {
          r = one;
          g = morvel_float_asin(r.data(), r.data(), n, work.data());
        } else {
          g = asin(r, one, n);
        }
        Words half_pi(pi.begin(), pi.end() - 1);
        half_pi[0] = sign | kBias;
        EXPECT_EQ(r, half_pi) << "one, in place " << in_place;
        EXPECT_EQ(g, returned(pi[static_cast<size_t>(n + 1)]));
      }
    }
  }
}

TEST(Asin, BeyondOneEndsTheProcess) {
  const int64_t n = 3;
  const Words bad[] = {num(n, kBias, {0, 0, 1}), num(n, kSign | kBias, {kSign}), num(n, kBias + 1), num(n, kInf),
                       num(n, kSign | kInf)};
  for (const Words &x : bad) {
    expect_domain_error(
        [&] {
          Words r;
          asin(r, x, n);
        },
        "asin : domain error.\n", hex(x));
  }
}

TEST(Asin, TinyArgumentIsItsOwnArcsine) {
  const Words x = num(2, kSign | (kBias - 200), {0x1234, 5});
  Words r;
  EXPECT_EQ(asin(r, x, 2), 0u);
  EXPECT_EQ(r, x);
}

TEST(Asin, OddAndInPlace) {
  Rng rng(3);
  const int64_t n = 4;
  for (int k = 0; k < 12; ++k) {
    Words x = random_number(rng, n, -12, -1);
    x[0] &= ~kSign;
    Words pos, neg;
    const uint64_t g = asin(pos, x, n);
    neg = x;
    neg[0] |= kSign;
    Words work(static_cast<size_t>(5 * n + 10));
    EXPECT_EQ(morvel_float_asin(neg.data(), neg.data(), n, work.data()), g) << hex(x);
    pos[0] |= kSign;
    EXPECT_EQ(neg, pos) << hex(x);
  }
}

// The arguments of a differential run: structured ones (one half, both
// sides of the threshold, near one) and random ones of either sign.
std::vector<Words> arguments(Rng &rng, int64_t n, int randoms) {
  std::vector<Words> xs = {
      num(n, kBias - 1),                                                  // 0.5: pi/6
      num(n, kBias - 1, {kThreshold}),                                    // the threshold: the series itself
      num(n, kBias - 1, {kThreshold, 0, 1}),                              // one unit above: reflected
      num(n, kBias - 1, {kThreshold - 1, ~0ull, ~0ull}),                  // just below
      num(n, kBias - 1, {0xCCCCCCCCCCCCCCCCull, 0xCCCCCCCCCCCCCCCCull}),  // 0.9
      num(n, kBias - 1, {~0ull, ~0ull, ~0ull}),                           // 1 - 2^-193 and the like
  };
  for (int k = 0; k < randoms; ++k) xs.push_back(random_number(rng, n, -70, -1));
  return xs;
}

void against_mpfr(int64_t n, const std::vector<Words> &xs) {
  Worst worst;
  for (const Words &x : xs) {
    Exact exact(mpfr_asin, x, n);
    Words r;
    const uint64_t g = asin(r, x, n);
    const double u = internal_units(r, g, exact.v, n);
    worst.see(u, hex(x).substr(0, 60));
    // the series stops at a term of at most 2^56 units, after which the
    // terms fall by at least a quarter each: the tail stays below 2^58.6
    EXPECT_LE(std::fabs(u), std::ldexp(1.0, 60) + kGuardSlack) << "n=" << n << " x=" << hex(x);
  }
  std::printf("asin n=%lld: worst %.3g units of word n+1 (%s)\n", static_cast<long long>(n), worst.units,
              worst.where.c_str());
}

TEST(Asin, AgainstMpfr) {
  for (int64_t n : {1, 2, 3, 8, 40}) {
    Rng rng(static_cast<uint64_t>(n));
    against_mpfr(n, arguments(rng, n, n > 10 ? 8 : 40));
  }
}

TEST(Asin, AgainstMpfrAtLargePrecision) {
  // a small argument and one next to one (reflected to a small one) only:
  // near the threshold the series takes about 154 terms a word
  Rng rng(11);
  for (int64_t n : {200, 1022}) {
    Words small = num(n, kBias - 30, {0x123456789ABCDEFull}), near_one = num(n, kBias - 1);
    for (int64_t i = 1; i <= n; ++i) near_one[static_cast<size_t>(i)] = i < 2 ? ~0ull : rng();
    against_mpfr(n, {small, near_one});
  }
}

}  // namespace
