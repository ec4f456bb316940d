// Logarithm: exact powers of two from the fixed-point constant, the series
// shortcut next to one, the domain error, the reciprocal table filled on use,
// and the error against MPFR away from one (relative) and next to it
// (absolute).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "lumval.h"
#include "tests/functions/func_support.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

struct Log : TableCall {
  explicit Log(int64_t n_) : TableCall(morvel_float_log, n_, 3 * n_ + 6) {}
};

TEST(Log, OneIsPlusZeroAndInfinityIsInfinity) {
  Log log(3);
  Words r;
  EXPECT_EQ(log(r, num(3, kBias)), 0u);
  EXPECT_EQ(r, num(3, 0));
  EXPECT_EQ(log(r, num(3, kInf, {7})), 0u);
  EXPECT_EQ(r, num(3, kInf));
}

// ln 2^E = E ln 2 from the constant's first n+2 fixed-point words: exactly
// |E| times the constant cut to n+1 fraction words, cut to a number of n+1
// mantissa words, with the sign of E.
TEST(Log, PowersOfTwoAreTheScaledConstant) {
  for (int64_t n : {2, 5, 1022}) {
    Log log(n);
    Mp ln2(bits(n + 1) + 64), c(bits(n + 1) + 128);
    mpfr_const_log2(ln2, MPFR_RNDZ);
    mpfr_mul_2si(ln2, ln2, 64 * (n + 1), MPFR_RNDZ);
    mpfr_trunc(ln2, ln2);
    mpfr_mul_2si(ln2, ln2, -64 * (n + 1), MPFR_RNDZ);  // the constant cut to n+1 fraction words
    for (int64_t e : {int64_t{1}, int64_t{-1}, int64_t{2}, int64_t{-2}, int64_t{3}, int64_t{-1000},
                      (int64_t{1} << 40) + 1, -(int64_t{1} << 61)}) {
      mpfr_mul_si(c, ln2, e, MPFR_RNDN);  // exact
      const Cut want = cut(c, n + 1);
      Words x = num(n, static_cast<uint64_t>(static_cast<int64_t>(kBias) + e)), r;
      const uint64_t g = log(r, x);
      EXPECT_EQ(g, returned(want.c.back())) << "n=" << n << " E=" << e;
      EXPECT_EQ(r, Words(want.c.begin(), want.c.end() - 1)) << "n=" << n << " E=" << e;
      if (e == 1) {  // ln 2 itself: the words of the number constant, bar the bit the shift drops
        Words k(static_cast<size_t>(n + 2));
        morvel_float_ctolv("ln2", k.data(), n + 1);
        EXPECT_EQ(g, returned(k[static_cast<size_t>(n + 1)] & ~1ull));
        k.pop_back();
        EXPECT_EQ(r, k);
      }
      x[0] = static_cast<uint64_t>(static_cast<int64_t>(kBias) - e);  // ln 2^-E = -(ln 2^E)
      Words neg;
      EXPECT_EQ(log(neg, x), g);
      neg[0] ^= kSign;
      EXPECT_EQ(neg, r) << "n=" << n << " E=" << -e;
    }
  }
}

TEST(Log, NonPositiveArgumentsEndTheProcess) {
  const Words bad[] = {num(2, 0), num(2, kSign), num(2, kSign | kBias), num(2, kSign | kInf), num(2, kSign | 5)};
  for (const Words &x : bad) {
    expect_domain_error(
        [&] {
          Log log(2);
          Words r;
          log(r, x);
        },
        "log : domain error\n", hex(x));
  }
}

TEST(Log, ZeroTableFillsLikeAPrefilledOneAndInPlaceMatches) {
  Rng rng(21);
  for (int64_t n : {2, 9}) {
    const int64_t w = n + 2;
    Log lazy(n), ready(n);
    morvel_init_reciprocal_table(ready.table.data(), w);
    for (int k = 0; k < 10; ++k) {
      const Words x = [&] {
        Words v = random_number(rng, n, -300, 300);
        v[0] &= ~kSign;
        return v;
      }();
      Words a, b;
      const uint64_t ga = lazy(a, x), gb = ready(b, x);
      EXPECT_EQ(a, b) << hex(x);
      EXPECT_EQ(ga, gb) << hex(x);
      Words c = x;
      EXPECT_EQ(morvel_float_log(c.data(), c.data(), n, lazy.work.data(), lazy.table.data()), ga);
      EXPECT_EQ(c, a) << "in place " << hex(x);
    }
    EXPECT_EQ(lazy.table[0], 1u);
    for (int64_t row = 1; row < 499; ++row) {
      const uint64_t *l = lazy.table.data() + row * w, *p = ready.table.data() + row * w;
      if (l[1] == 0) continue;  // not used
      for (int64_t i = 0; i < w; ++i) ASSERT_EQ(l[i], p[i]) << "row " << row;
    }
    for (int64_t i = 499 * w; i < 500 * w; ++i) ASSERT_EQ(lazy.table[static_cast<size_t>(i)], 0u);
  }
}

// Error of ln x: in units of the internal last word of the result when x is
// away from one, and in units of the internal last word of one (the words of
// E ln 2 and ln m' that cancel) when x is next to it.
void against_mpfr(int64_t n, const std::vector<Words> &xs, Worst &rel, Worst &abs) {
  Log log(n);
  for (const Words &x : xs) {
    Exact exact(mpfr_log, x, n);
    Words r;
    const uint64_t g = log(r, x);
    const std::string where = "n=" + std::to_string(n) + " x=" + hex(x).substr(0, 40);
    if (mpfr_get_exp(exact.v) - 1 >= -1) {
      const double u = internal_units(r, g, exact.v, n);
      rel.see(u, where);
      EXPECT_LE(std::fabs(u), 16.0 + kGuardSlack) << where;
    } else {
      const double a = units_at(r, g, exact.v, n, 0);  // in units of 2^-64(n+1)
      abs.see(a, where);
      EXPECT_LE(std::fabs(a), 16.0 + kGuardSlack) << where;
    }
  }
  std::printf("log n=%lld: worst %.3g units of word n+1 (%s); next to one %.3g units of 2^-64(n+1) (%s)\n",
              static_cast<long long>(n), rel.units, rel.where.c_str(), abs.units, abs.where.c_str());
}

TEST(Log, AgainstMpfr) {
  for (int64_t n : {1, 2, 3, 8, 40, 200}) {
    Rng rng(static_cast<uint64_t>(1000 + n));
    std::vector<Words> xs;
    for (int k = 0; k < (n > 100 ? 4 : 30); ++k) {
      Words x = random_number(rng, n, -200, 200);
      x[0] &= ~kSign;
      xs.push_back(x);
    }
    // next to one: 1 + small, and 1 - small (exponent -1, mantissa all ones above)
    for (int64_t drop : {int64_t{1}, int64_t{3}, int64_t{64}, 32 * (n + 1) - 1, 32 * (n + 1) + 5, 64 * n - 1}) {
      if (drop > 64 * n) continue;
      Words up = num(n, kBias);  // 1 + 2^-drop, random bits below
      up[static_cast<size_t>(1 + (drop - 1) / 64)] |= 1ull << (63 - (drop - 1) % 64);
      for (int64_t i = 1 + (drop - 1) / 64 + 1; i <= n; ++i) up[static_cast<size_t>(i)] = rng();
      xs.push_back(up);
      Words down = up;
      down[0] = kBias - 1;
      for (int64_t i = 1; i <= n; ++i) down[static_cast<size_t>(i)] = ~up[static_cast<size_t>(i)];
      xs.push_back(down);
    }
    Worst rel, abs;
    against_mpfr(n, xs, rel, abs);
  }
}

TEST(Log, AgainstMpfrAtLargePrecision) {
  // a few calls whose series argument is small: about 800 terms each
  const int64_t n = 1022;
  Rng rng(8);
  std::vector<Words> xs;
  for (uint64_t exp_word : {kBias, kBias + 1000, kBias - 77}) {
    Words x = num(n, exp_word, {0, 0x0000000080000000ull});
    for (int64_t i = 3; i <= n; ++i) x[static_cast<size_t>(i)] = rng();
    xs.push_back(x);
  }
  Worst rel, abs;
  against_mpfr(n, xs, rel, abs);
}

}  // namespace
