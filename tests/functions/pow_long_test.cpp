// Integer powers: worked values, the most negative exponent, the domain
// error, and the error against MPFR, which grows with |e| as the truncated
// products compound.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "kernels/settings/flavour.h"
#include "lumval.h"
#include "tests/functions/func_support.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kHalf = 0x8000000000000000ull;

// The extreme exponents as the function reads them: 64-bit, or 32-bit in the
// Windows flavour.
constexpr bool kWide = !lumval::flavour_windows;
constexpr int64_t kMin = kWide ? INT64_MIN : INT32_MIN, kMax = kWide ? INT64_MAX : INT32_MAX;

uint64_t pow_long(Words &r, const Words &x, int64_t e, int64_t n) {
  Words work(static_cast<size_t>(2 * n + 4), 0xDEAD);
  r.assign(static_cast<size_t>(n + 1), 0xBEEF);
  return morvel_float_pow_long(r.data(), x.data(), e, n, work.data());
}

TEST(PowLong, WorkedValues) {
  const int64_t n = 3;
  struct Case {
    Words x;
    int64_t e;
    Words r;
    bool all_words;  // false: a zero or infinity from under- or overflow, whose exponent word alone counts
  } cases[] = {
      {num(n, kSign | 0x4000000000000000ull, {kHalf}), 3, num(n, kSign | (kBias + 4), {0xB000000000000000ull}), true},
      {num(n, 0x4000000000000000ull), 10, num(n, kBias + 10), true},                     // 2^10 = 1024
      {num(n, 0x4000000000000000ull), -3, num(n, kBias - 3), true},                      // 2^-3
      {num(n, 0x4000000000000001ull, {0x6000000000000000ull}), 0, num(n, kBias), true},  // 5.5^0
      {num(n, kInf, {1, 2, 3}), 0, num(n, kBias), true},                                 // inf^0 = 1
      {num(n, kSign | kInf), 0, num(n, kBias), true},
      {num(n, 0), 5, num(n, 0), true},                             // 0^5 = +0
      {num(n, kSign, {4, 5}), 3, num(n, 0), true},                 // (-0)^3 = +0
      {num(n, kBias), kMin, num(n, kBias), true},                  // |e| as unsigned
      {num(n, kSign | kBias), kMin, num(n, kBias), true},          // even
      {num(n, kSign | kBias), kMax, num(n, kSign | kBias), true},  // odd
      // 2^(-2^63) underflows, 0.5^(-2^63) and 2^(2^63-1) overflow; the
      // Windows flavour's 32-bit exponents stay in range
      {num(n, kBias + 1), kMin, num(n, kWide ? 0 : kBias - (1ull << 31)), !kWide},
      {num(n, kBias - 1), kMin, num(n, kWide ? kInf : kBias + (1ull << 31)), !kWide},
      {num(n, kBias + 1), kMax, num(n, kWide ? kInf : kBias + (1ull << 31) - 1), !kWide},
  };
  for (const Case &c : cases) {
    for (bool in_place : {false, true}) {
      Words r, work(static_cast<size_t>(2 * n + 4), 0xDEAD);
      uint64_t g;
      if (in_place) {
        r = c.x;
        g = morvel_float_pow_long(r.data(), r.data(), c.e, n, work.data());
      } else {
        g = pow_long(r, c.x, c.e, n);
      }
      const std::string what = hex(c.x) + " ^ " + std::to_string(c.e) + (in_place ? " in place" : "");
      EXPECT_EQ(g, 0u) << what;
      if (c.all_words) {
        EXPECT_EQ(r, c.r) << what;
      } else {
        EXPECT_EQ(r[0], c.r[0]) << what;
      }
    }
  }
}

TEST(PowLong, MinusOneIsTheReciprocalAtOneMoreWord) {
  Rng rng(5);
  for (int64_t n : {2, 9}) {
    for (int k = 0; k < 20; ++k) {
      Words x = random_number(rng, n);
      Words wide(x), one = num(n + 1, kBias), q(static_cast<size_t>(n + 2));
      wide.push_back(0);
      morvel_float_div(q.data(), one.data(), wide.data(), n + 1);
      Words r;
      const uint64_t g = pow_long(r, x, -1, n);
      EXPECT_EQ(g, returned(q[static_cast<size_t>(n + 1)])) << hex(x);
      q.pop_back();
      EXPECT_EQ(r, q) << hex(x);
    }
  }
}

TEST(PowLong, ZeroBaseWithoutPositiveExponentEndsTheProcess) {
  for (uint64_t zero : {uint64_t{0}, kSign}) {
    for (int64_t e : {int64_t{0}, int64_t{-2}, kMin}) {
      expect_domain_error(
          [&] {
            Words r;
            pow_long(r, num(2, zero), e, 2);
          },
          "pow : domain error\n", "zero " + std::to_string(zero) + " ^ " + std::to_string(e));
    }
  }
}

TEST(PowLong, AgainstMpfr) {
  Rng rng(77);
  const int64_t exps[] = {1, 2, 3, 5, 7, 16, 31, 100, 1000, 65535, 1000003, -1, -2, -3, -17, -1000, -99999};
  for (int64_t n : {1, 2, 3, 8, 40, 200, 1022}) {
    Worst worst;
    const int reps = n > 100 ? 1 : 4;
    for (int64_t e : exps) {
      for (int rep = 0; rep < reps; ++rep) {
        const Words x = random_number(rng, n, -8, 8);
        Mp xm(bits(n)), exact(bits(n + 1) + 128);
        to_mpfr(xm, x.data(), n);
        mpfr_pow_si(exact, xm, e, MPFR_RNDN);
        Words r;
        const uint64_t g = pow_long(r, x, e, n);
        const double u = internal_units(r, g, exact, n);
        worst.see(u, "e=" + std::to_string(e) + " x=" + hex(x).substr(0, 40));
        // each of the at most 2 log2|e| + 1 truncated operations loses at most
        // a few units, and the error of B is raised to the power as well
        const double bound = 4.0 * std::fabs(static_cast<double>(e)) + 64;
        ASSERT_LE(std::fabs(u), bound + kGuardSlack) << "n=" << n << " e=" << e << " x=" << hex(x);
      }
    }
    std::printf("pow_long n=%lld: worst %.3g units of word n+1 (%s)\n", static_cast<long long>(n), worst.units,
                worst.where.c_str());
  }
}

}  // namespace
