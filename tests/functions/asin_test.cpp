// Arcsine: the special arguments, the domain error, symmetry and aliasing,
// and the error against MPFR on both sides of the reflection threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// 1 - 2^-k t cut to n words: t = 1 (exactly 1 - 2^-k, k <= 64n+1) or a random
// t in [1, 2).
Words one_minus(int64_t n, long k, Rng *rng = nullptr) {
  Mp d(bits(n)), x(bits(n));
  if (rng != nullptr) {
    Words t = random_number(*rng, n, 0, 0);
    t[0] &= ~kSign;
    to_mpfr(d, t.data(), n);
  } else {
    mpfr_set_ui(d, 1, MPFR_RNDN);
  }
  mpfr_mul_2si(d, d, -k, MPFR_RNDN);
  mpfr_ui_sub(x, 1, d, MPFR_RNDZ);
  return cut(x, n).c;
}

// From 1 - |x| <= 2^-65 on, 1 - x^2 is formed as (1 - |x|)(1 + |x|): 1 - x*x
// would cancel the truncated square's last units into about k/2 wrong bits
// at 1 - |x| = 2^-k. What is left is the series' stopping error, shrunk by
// the reflected argument (below 2^-31 there).
TEST(Asin, NextToOneAgainstMpfr) {
  struct Case {
    int64_t n;
    long k;
    bool tail;
  };
  std::vector<Case> cases = {
      {8, 448, false}, {4, 257, false},      {2, 129, false},     {8, 513, false},  {100, 6401, false},
      {3, 65, false},  {1022, 65409, false}, {1022, 32704, true}, {1022, 65, true},
  };
  for (int64_t n : {2, 5, 16}) {
    for (long k = 65; k <= 64 * n + 1; k += 11) cases.push_back({n, k, k % 2 == 0});
  }
  Rng rng(12);
  for (const Case &c : cases) {
    Words x = one_minus(c.n, c.k, c.tail ? &rng : nullptr);
    if (c.k % 3 == 0) x[0] |= kSign;
    Exact exact(mpfr_asin, x, c.n);
    Words r;
    const uint64_t g = asin(r, x, c.n);
    const double u = internal_units(r, g, exact.v, c.n);
    EXPECT_LE(std::fabs(u), std::ldexp(1.0, 32) + kGuardSlack) << "n=" << c.n << " k=" << c.k << " " << hex(x);
  }
}

// Below that, the words are those of 1 - x*x.
TEST(Asin, OutsideTheNearOneCaseTheWordsStay) {
  const int64_t n = 3;
  struct Case {
    Words x, r;
    uint64_t guard;
  };
  const Case cases[] = {
      // 1 - 2^-64
      {num(n, kBias - 1, {0xFFFFFFFFFFFFFFFEull}),
       {kBias, 0x921fb542d8c79e01ull, 0x95cffc0e3091a85dull, 0x6874b8bcc43cccb6ull},
       0x48f93e7dc92720f4ull},
      // 1 - 2^-65 - 2^-193, the largest argument below the case
      {num(n, kBias - 1, {0xFFFFFFFFFFFFFFFEull, ~0ull, ~0ull}),
       {kBias, 0x921fb54342d18469ull, 0x898cc516f70d8ef7ull, 0xa759f165e8f1bb0aull},
       0x26399f6e881ba18aull},
      // 0.9
      {num(n, kBias - 1, {0xCCCCCCCCCCCCCCCCull, 0xCCCCCCCCCCCCCCCCull, 0xCCCCCCCCCCCCCCCDull}),
       {kBias, 0x1ea93705fa171f47ull, 0x45bf745646d64baaull, 0x8a7b79ab703d67e4ull},
       0xaa142dcc6fa067d9ull},
  };
  for (const Case &c : cases) {
    Words r;
    EXPECT_EQ(asin(r, c.x, n), returned(c.guard)) << hex(c.x);
    EXPECT_EQ(r, c.r) << hex(c.x);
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
