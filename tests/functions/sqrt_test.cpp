// The square root: exact cases, special arguments, the domain error, and the
// error of the Newton iteration against MPFR.
#include <gtest/gtest.h>

#include <algorithm>

#include "child.h"
#include "func_oracle.h"
#include "functions/precheck.h"
#include "lumval.h"

using namespace lvtest;

namespace {

uint64_t sqrt_of(Words &r, const Words &x, int64_t n) {
  Words work(4 * n + 8, 0xABCD);
  return morvel_float_sqrt(r.data(), x.data(), n, work.data());
}

TEST(Sqrt, PowersOfFourAreExact) {
  for (int64_t n : {2, 3, 9}) {
    for (int64_t k : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{31}, int64_t{-1000}, int64_t{1000}, int64_t{1} << 60}) {
      const Words x = num(n, kBias + static_cast<uint64_t>(2 * k));
      Words r(n + 1, 0x5A5A);
      EXPECT_EQ(sqrt_of(r, x, n), 0u);
      EXPECT_EQ(r, num(n, kBias + static_cast<uint64_t>(k))) << "n=" << n << " k=" << k;
    }
  }
}

TEST(Sqrt, OddExponentsShareTheMantissaOfSqrt2) {
  for (int64_t n : {2, 5, 17}) {
    Words two(n + 1), half(n + 1), big(n + 1);
    const uint64_t g2 = sqrt_of(two, num(n, kBias + 1), n);
    EXPECT_EQ(sqrt_of(half, num(n, kBias - 1), n), g2);
    EXPECT_EQ(sqrt_of(big, num(n, kBias + 201), n), g2);
    EXPECT_EQ(two[0], kBias);
    EXPECT_EQ(half[0], kBias - 1);
    EXPECT_EQ(big[0], kBias + 100);
    EXPECT_TRUE(std::equal(two.begin() + 1, two.end(), half.begin() + 1));
    EXPECT_TRUE(std::equal(two.begin() + 1, two.end(), big.begin() + 1));
    EXPECT_EQ(two[1], 0x6A09E667F3BCC908ull);  // sqrt(2) = 1.6A09E667F3BCC908B2FB...
  }
}

TEST(Sqrt, ZeroAndInfinity) {
  const int64_t n = 3;
  Words r = {7, 8, 9, 10};
  EXPECT_EQ(sqrt_of(r, num(n, 0, {1, 2, 3}), n), 0u);
  EXPECT_EQ(r, (Words{0, 8, 9, 10})) << "only the exponent word is written";
  EXPECT_EQ(sqrt_of(r, num(n, kInf, {1, 2, 3}), n), 0u);
  EXPECT_EQ(r, num(n, kInf));
}

TEST(Sqrt, ResultMayShareTheArgumentsStorage) {
  Rng rng(3);
  for (int i = 0; i < 20; ++i) {
    const int64_t n = 2 + static_cast<int64_t>(rng() % 12);
    Words x = random_number(rng, n, -300, 300);
    x[0] &= ~kSign;
    Words r(n + 1);
    const uint64_t g = sqrt_of(r, x, n);
    EXPECT_EQ(sqrt_of(x, x, n), g);
    EXPECT_EQ(x, r);
  }
}

// The products of the iteration round on their last word; the final Y A
// magnifies their error by A < 4: over 10^6 random arguments the result lay
// from 3.7 units above to 5.8 units below the exact root at n = 2 .. 8, less
// at larger n.
TEST(Sqrt, WithinTheIterationsErrorOfTheExactRoot) {
  Rng rng(11);
  struct Size {
    int64_t n;
    int count;
  };
  for (const Size s : {Size{2, 3000}, Size{3, 2000}, Size{8, 1000}, Size{40, 200}, Size{200, 30}, Size{1022, 2}}) {
    double lo = 0, hi = 0;
    for (int i = 0; i < s.count; ++i) {
      Words x = random_number(rng, s.n, -5000, 5000);
      x[0] &= ~kSign;
      switch (i % 4) {  // just below a power of four, just above one
        case 1: std::fill(x.begin() + 1, x.end(), ~0ull); x[0] |= 1; break;
        case 2: std::fill(x.begin() + 1, x.end(), 0); x[s.n] = rng() % 8; x[0] &= ~1ull; break;
        default: break;
      }
      Words r(s.n + 1);
      const uint64_t g = sqrt_of(r, x, s.n);
      Mp v(64 * s.n + 256);
      to_mpfr(v, x.data(), s.n);
      mpfr_sqrt(v, v, MPFR_RNDN);
      // the guard word carries at most the one bit the normalisation drops
      EXPECT_EQ(g & ~(1ull << 63), 0u);
      const double err = units_below(r.data(), s.n, v);
      lo = std::min(lo, err);
      hi = std::max(hi, err);
      ASSERT_GT(err, -5.0) << "n=" << s.n << " x=" << hex(x);
      ASSERT_LT(err, 7.0) << "n=" << s.n << " x=" << hex(x);
    }
    RecordProperty("spread_n" + std::to_string(s.n), std::to_string(lo) + " .. " + std::to_string(hi));
    std::printf("n=%lld: error %.3f .. %.3f units\n", static_cast<long long>(s.n), lo, hi);
  }
}

TEST(Sqrt, NegativeArgumentsEndTheProcess) {
  struct Case {
    uint64_t exp_word;
    const char *out;
  };
  const Case cases[] = {{kSign | (kBias - 1), "bffffffffffffffe\n"},
                        {kSign, "8000000000000000\n"},
                        {kSign | kInf, "ffffffffffffffff\n"}};
  for (const Case &c : cases) {
    const Words x = num(2, c.exp_word, {5});
    EXPECT_TRUE(lumval::precheck::sqrt_domain_error(x.data()));
    const ChildResult res = run_in_child([&] {
      Words r(3, 0x11);
      sqrt_of(r, x, 2);
    });
    EXPECT_TRUE(res.exited);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, c.out);
    EXPECT_EQ(res.err, "sqrt : domain error\n");
  }
  EXPECT_FALSE(lumval::precheck::sqrt_domain_error(num(2, 0).data()));
  EXPECT_FALSE(lumval::precheck::sqrt_domain_error(num(2, kInf).data()));
}

}  // namespace
