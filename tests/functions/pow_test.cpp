// Real powers: zero bases, zero exponents, negative bases with their parity
// (infinite and very large exponents included), infinite bases, the domain
// error, and the error against MPFR, which grows with |y ln x| because the
// product y ln x is formed at n words.
#include <gtest/gtest.h>

#include <cmath>

#include "lumval.h"
#include "tests/functions/func_support.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

struct Pow {
  int64_t n;
  Words work, table;
  explicit Pow(int64_t n_) : n(n_), work(static_cast<size_t>(3 * n_ + 6), 0xDEAD), table(500 * (n_ + 2), 0) {}
  uint64_t operator()(Words &r, const Words &x, const Words &y) {
    r.assign(static_cast<size_t>(n + 1), 0xBEEF);
    return morvel_float_pow(r.data(), x.data(), y.data(), n, work.data(), table.data());
  }
};

constexpr int64_t n = 3;
const Words kTwo = num(n, kBias + 1), kMinusTwo = num(n, kSign | (kBias + 1));
const Words kThree = num(n, kBias + 1, {0x8000000000000000ull});
const Words kInfinity = num(n, kInf), kMinusInfinity = num(n, kSign | kInf);

TEST(Pow, ZeroBase) {
  Pow pow(n);
  Words r;
  for (const Words &zero : {num(n, 0), num(n, kSign)}) {
    EXPECT_EQ(pow(r, zero, kTwo), 0u);
    EXPECT_EQ(r, num(n, 0));  // +0, every word
    EXPECT_EQ(pow(r, zero, kInfinity), 0u);
    EXPECT_EQ(r, num(n, 0));
    for (const Words &y : {num(n, 0), num(n, kSign), num(n, kSign | kBias), kMinusInfinity}) {
      EXPECT_EQ(pow(r, zero, y), 0u);
      Words want(n + 1, 0xBEEF);  // +infinity: the exponent word only
      want[0] = kInf;
      EXPECT_EQ(r, want) << hex(zero) << " ^ " << hex(y);
    }
  }
}

TEST(Pow, ExactOnes) {
  Pow pow(n);
  Words r;
  // x^0 = 1 for every nonzero base, infinities included
  for (const Words &x : {kTwo, kMinusTwo, kInfinity, kMinusInfinity, num(n, kBias - 900, {7})}) {
    for (const Words &zero : {num(n, 0), num(n, kSign)}) {
      EXPECT_EQ(pow(r, x, zero), 0u) << hex(x);
      EXPECT_EQ(r, num(n, kBias)) << hex(x);
    }
  }
  // 1^y = 1 for finite y; (-1)^y = +-1 by the parity of y, also beyond the
  // mantissa (an exponent of 64n leaves the last bit as the units bit)
  const Words beyond_odd = num(n, kBias + 64 * n, {0, 0, 1}), beyond_even = num(n, kBias + 64 * n + 1, {0, 0, 1});
  struct Case {
    Words x, y;
    uint64_t sign;
  } cases[] = {
      {num(n, kBias), num(n, kBias + 2, {0x6000000000000000ull}), 0},  // 1^5.5
      {num(n, kBias), num(n, kSign | (kBias + 100), {1}), 0},
      {num(n, kSign | kBias), kThree, kSign},
      {num(n, kSign | kBias), kTwo, 0},
      {num(n, kSign | kBias), beyond_odd, kSign},
      {num(n, kSign | kBias), beyond_even, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(pow(r, c.x, c.y), 0u) << hex(c.x) << " ^ " << hex(c.y);
    EXPECT_EQ(r, num(n, c.sign | kBias)) << hex(c.x) << " ^ " << hex(c.y);
  }
}

TEST(Pow, NegativeBaseTakesTheSignOfTheParity) {
  Pow pow(n);
  Words pos, neg;
  const struct {
    Words y;
    bool odd;
  } cases[] = {{kTwo, false},
               {kThree, true},
               {num(n, kSign | kThree[0], {kThree[1]}), true},
               {num(n, kBias + 4, {0x1000000000000000ull}), true},  // 17
               {num(n, kSign | (kBias + 4)), false}};               // -16
  for (const auto &c : cases) {
    const uint64_t g = pow(pos, kTwo, c.y);
    EXPECT_EQ(pow(neg, kMinusTwo, c.y), g);
    if (c.odd) pos[0] |= kSign;
    EXPECT_EQ(neg, pos) << hex(c.y);
  }
  // infinite exponents count as even
  Words r;
  pow(r, kMinusTwo, kInfinity);
  EXPECT_EQ(r[0], kInf);
  pow(r, kMinusTwo, kMinusInfinity);
  EXPECT_EQ(r[0], 0u);
  pow(r, num(n, kSign | (kBias - 1)), kInfinity);
  EXPECT_EQ(r[0], 0u);
}

TEST(Pow, InfiniteBase) {
  Pow pow(n);
  Words r;
  const struct {
    Words x, y;
    uint64_t exp_word;
  } cases[] = {
      {kInfinity, kTwo, kInf},
      {kInfinity, num(n, kSign | (kBias - 3)), 0},
      {kMinusInfinity, kThree, kSign | kInf},
      {kMinusInfinity, kTwo, kInf},
      {kMinusInfinity, num(n, kSign | kThree[0], {kThree[1]}), kSign},
  };
  for (const auto &c : cases) {
    pow(r, c.x, c.y);
    EXPECT_EQ(r[0], c.exp_word) << hex(c.x) << " ^ " << hex(c.y);
  }
}

TEST(Pow, NegativeBaseWithFractionEndsTheProcess) {
  const Words third = [] {
    Words t = num(n, kBias);
    Words one = num(n, kBias);
    morvel_float_idiv(t.data(), one.data(), 3, n);
    return t;
  }();
  const struct {
    Words x, y;
  } cases[] = {{num(n, kSign | (kBias + 3)), third},  // (-8)^(1/3)
               {kMinusTwo, num(n, kBias - 1)},        // (-2)^0.5
               {kMinusInfinity, num(n, kBias + 1, {1ull << 62})},
               {kMinusTwo, num(n, kBias + 64 * n - 1, {0, 0, 1})}};  // its last bit is a half
  for (const auto &c : cases) {
    expect_domain_error(
        [&] {
          Pow pow(n);
          Words r;
          pow(r, c.x, c.y);
        },
        "pow : domain error, base is negative.\n", hex(c.x) + " ^ " + hex(c.y));
  }
}

// The error of x^y against MPFR, in units of the internal last word per unit
// of |y ln x| + 1.
double scaled_error(int64_t prec, const Words &x, const Words &y, Pow &pow) {
  Mp xm(bits(prec)), ym(bits(prec)), exact(bits(prec + 1) + 64), t(64);
  to_mpfr(xm, x.data(), prec);
  to_mpfr(ym, y.data(), prec);
  mpfr_pow(exact, xm, ym, MPFR_RNDN);
  Words r;
  const uint64_t g = pow(r, x, y);
  const double u = internal_units(r, g, exact, prec);
  // |y ln x| relative error 2^-64n in the exponent, and a few units more
  mpfr_log(t, xm, MPFR_RNDN);
  mpfr_mul(t, t, ym, MPFR_RNDN);
  const double scale = std::fabs(mpfr_get_d(t, MPFR_RNDN)) + 1;
  EXPECT_LE(std::fabs(u), 4 * std::ldexp(scale, 64) + kGuardSlack) << "n=" << prec << " " << hex(x) << " ^ " << hex(y);
  return u / scale;
}

TEST(Pow, AgainstMpfr) {
  for (int64_t prec : {1, 2, 3, 8, 40, 200}) {
    Rng rng(static_cast<uint64_t>(700 + prec));
    Pow pow(prec);
    Worst worst;
    for (int k = 0; k < (prec > 100 ? 3 : 30); ++k) {
      Words x = random_number(rng, prec, -40, 40), y = random_number(rng, prec, -20, 6);
      x[0] &= ~kSign;
      worst.see(scaled_error(prec, x, y, pow), hex(x).substr(0, 24) + " ^ " + hex(y).substr(0, 24));
    }
    std::printf("pow n=%lld: worst %.3g units of word n+1 per unit of |y ln x| + 1 (%s)\n",
                static_cast<long long>(prec), worst.units, worst.where.c_str());
  }
}

TEST(Pow, AgainstMpfrAtLargePrecision) {
  // one call whose logarithm and exponential series both have small
  // arguments: about 800 and 950 terms
  const int64_t prec = 1022;
  Rng rng(12);
  Words x = num(prec, kBias, {0, 0x0000000080000000ull}), y = num(prec, kBias - 30);
  for (int64_t i = 3; i <= prec; ++i) x[static_cast<size_t>(i)] = rng();
  for (int64_t i = 1; i <= prec; ++i) y[static_cast<size_t>(i)] = rng();
  Pow pow(prec);
  std::printf("pow n=1022: %.3g units of word n+1 per unit of |y ln x| + 1\n", scaled_error(prec, x, y, pow));
}

}  // namespace
