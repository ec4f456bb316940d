// The series functions against MPFR at wide precisions, near multiples of
// pi/2 and for large arguments, and their kernels at many widths. The
// n = 1022 cases take thousands of array products per call: one call each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "conversion/constants.h"
#include "lumval.h"
#include "tests/functions/func_support.h"

using namespace lvtest;

namespace {

using Fn = uint64_t (*)(uint64_t *, const uint64_t *, int64_t, uint64_t *);
using MpFn = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
struct Function {
  const char *name;
  Fn fn;
  MpFn mp;
};
const Function kFunctions[] = {
    {"exp", morvel_float_exp, mpfr_exp}, {"sin", morvel_float_sin, mpfr_sin}, {"cos", morvel_float_cos, mpfr_cos}};

// Error of f(x) in units of the internal last word (the quotient of a
// negative exponential in units of word n).
double error_of(const Function &f, const Words &x, int64_t n) {
  Words r(n + 1), work(2 * n + 4);
  const uint64_t g = f.fn(r.data(), x.data(), n, work.data());
  Mp v(64 * n + 2048);
  to_mpfr(v, x.data(), n);
  f.mp(v, v, MPFR_RNDN);
  if (f.fn == morvel_float_exp && (x[0] & kSign)) return units_below(r.data(), n, v);
  return internal_units_below(r, g, n, v);
}

TEST(Accuracy, WidePrecisions) {
  Rng rng(51);
  struct Size {
    int64_t n;
    int count;
  };
  for (const Size s : {Size{40, 12}, Size{200, 2}}) {
    for (int i = 0; i < s.count; ++i) {
      const Words x = random_number(rng, s.n, -140, 12);
      for (const Function &f : kFunctions) {
        const double err = error_of(f, x, s.n);
        EXPECT_GT(err, -3.0) << f.name << " n=" << s.n << " " << hex(x);
        EXPECT_LT(err, 3.0) << f.name << " n=" << s.n << " " << hex(x);
      }
    }
  }
}

// At the widest precision the constants' 1023 significant words limit the
// reduced argument: the multiple j taken away brings about j units into the
// internal last word, so the n-word result is checked.
TEST(Accuracy, WidestPrecision) {
  Rng rng(52);
  const int64_t n = 1022;
  Words x = random_number(rng, n, 0, 0);
  x[0] &= ~kSign;
  for (const Function &f : kFunctions) {
    Words r(n + 1), work(2 * n + 4);
    f.fn(r.data(), x.data(), n, work.data());
    Mp v(64 * n + 2048);
    to_mpfr(v, x.data(), n);
    f.mp(v, v, MPFR_RNDN);
    const double err = units_below(r.data(), n, v);
    EXPECT_GE(err, 0.0) << f.name;
    EXPECT_LT(err, 1.0) << f.name;
  }
}

// The reduction's working precision absorbs the cancellation: near j pi/2 the
// small result is as accurate as any other.
TEST(Accuracy, NearMultiplesOfHalfPi) {
  Rng rng(53);
  for (int64_t n : {2, 3, 8, 40}) {
    for (int i = 0; i < 40; ++i) {
      Mp p(64 * n + 2048);
      mpfr_const_pi(p, MPFR_RNDN);
      mpfr_mul_si(p, p, 1 + static_cast<long>(rng() % (i < 20 ? 8 : 1000000000)), MPFR_RNDN);
      mpfr_div_2ui(p, p, 1, MPFR_RNDN);
      Words x = cut(p, n).c;
      if (i & 1) x[0] |= kSign;
      for (int f = 1; f <= 2; ++f) {
        const double err = error_of(kFunctions[f], x, n);
        EXPECT_GT(err, -2.0) << kFunctions[f].name << " n=" << n << " " << hex(x);
        EXPECT_LT(err, 2.0) << kFunctions[f].name << " n=" << n << " " << hex(x);
      }
    }
  }
}

// Above 2^(64(n+1)) the reduction keeps n+1 words below the multiple: the
// result is accurate to about one unit of 2^(-64(n+1)) absolute.
TEST(Accuracy, LargeArgumentsKeepTheirAbsoluteError) {
  Rng rng(54);
  for (int64_t n : {2, 3, 8}) {
    for (int i = 0; i < 60; ++i) {
      const Words x = random_number(rng, n, 64 * (n + 1) + 1, 64 * (n + 1) + 2000);
      for (int f = 1; f <= 2; ++f) {
        Words r(n + 1), work(2 * n + 4);
        const uint64_t g = kFunctions[f].fn(r.data(), x.data(), n, work.data());
        Words wide = r;
        wide.push_back(g);
        Mp got(64 * n + 256), v(64 * n + 4096);
        to_mpfr(got, wide.data(), n + 1);
        to_mpfr(v, x.data(), n);
        kFunctions[f].mp(v, v, MPFR_RNDN);
        mpfr_sub(v, v, got, MPFR_RNDN);
        mpfr_mul_2si(v, v, 64 * (n + 1), MPFR_RNDN);
        EXPECT_LT(std::fabs(mpfr_get_d(v, MPFR_RNDN)), 3.0) << kFunctions[f].name << " n=" << n << " " << hex(x);
      }
    }
  }
}

// The reduction works with W = min(1023, max(2n+3, n+1+ceil((E+1)/64)))
// words of pi/4 (1023 are stored) and leaves in sin x and cos x an absolute
// error of at most 2^(E+3-64W), beside the result's few units of its internal
// last word. Near a multiple of pi/2, where the result is about one unit of
// x's last word, that keeps every returned bit up to n = 511 and about
// 65469 - 64n bits above; from about 2^65470 on nothing is left.
TEST(Accuracy, TheReductionsCap) {
  struct Case {
    int64_t n;
    long j;      // x = j pi/2 cut to n words, or
    int64_t E;   // (j = 0) a random x of exponent E
    bool all_n;  // every returned word right
  };
  const Case cases[] = {{3, 4, 0, true},    {100, 7, 0, true},   {511, 4, 0, true},    {511, 3, 0, true},
                        {600, 4, 0, false}, {1022, 2, 0, false}, {2, 0, 65400, false}, {2, 0, 65460, false}};
  Rng rng(55);
  for (const Case &c : cases) {
    const int64_t n = c.n;
    Words x;
    if (c.j != 0) {
      Mp p(64 * n + 64);
      mpfr_const_pi(p, MPFR_RNDN);
      mpfr_mul_si(p, p, c.j, MPFR_RNDN);
      mpfr_div_2ui(p, p, 1, MPFR_RNDN);
      x = cut(p, n).c;
    } else {
      x = random_number(rng, n, c.E, c.E);
    }
    const long E = static_cast<long>(x[0] & kInf) - static_cast<long>(kBias);
    const long W = std::min<long>(1023, std::max<long>(2 * n + 3, n + 1 + (E + 64) / 64));
    for (int f = 1; f <= 2; ++f) {
      const std::string what = std::string(kFunctions[f].name) + " n=" + std::to_string(n) + " " + hex(x).substr(0, 60);
      Words r(n + 1), work(2 * n + 4);
      const uint64_t g = kFunctions[f].fn(r.data(), x.data(), n, work.data());
      Mp v(64 * n + 2048);
      to_mpfr(v, x.data(), n);
      kFunctions[f].mp(v, v, MPFR_RNDN);
      if (c.all_n) {
        EXPECT_LT(std::fabs(units_below(r.data(), n, v)), 1.0) << what;
      }
      Words wide = r;
      wide.push_back(widened(g));
      Mp got(64 * n + 129);
      to_mpfr(got, wide.data(), n + 1);
      mpfr_sub(got, got, v, MPFR_RNDN);
      // log2 of the error and of its bound, 2^(E+3-64W) + 4 units of 2^(e-64(n+1))
      long e_err = 0;
      const double m_err = mpfr_get_d_2exp(&e_err, got, MPFR_RNDN);
      const double err = mpfr_zero_p(got) ? -1e300 : static_cast<double>(e_err) + std::log2(std::fabs(m_err));
      const double a = E + 3.0 - 64.0 * W, b = static_cast<double>(mpfr_get_exp(v)) + 1.0 - 64.0 * (n + 1);
      const double bound = std::max(a, b) + std::log2(1 + std::exp2(std::min(a, b) - std::max(a, b)));
      EXPECT_LE(err, bound) << what << " W=" << W;
    }
  }
  // from 2^65470 on the bound passes one: x = 1.5 * 2^65535 gives no correct bit
  const int64_t n = 2;
  const Words x = num(n, kBias + 65535, {kSign});
  for (int f = 1; f <= 2; ++f) {
    Words r(n + 1), work(2 * n + 4);
    kFunctions[f].fn(r.data(), x.data(), n, work.data());
    Mp v(64 * n + 2048), got(64 * n + 64);
    to_mpfr(v, x.data(), n);
    kFunctions[f].mp(v, v, MPFR_RNDN);
    to_mpfr(got, r.data(), n);
    mpfr_sub(got, got, v, MPFR_RNDN);
    EXPECT_GT(std::fabs(mpfr_get_d(got, MPFR_RNDN)), 0.0625) << kFunctions[f].name;
  }
}

using Kernel = void (*)(const uint64_t *, uint64_t *, int64_t);

// Error bounds in units of the last place of the result, for an argument
// below ln 2 (exp) or pi/4 in magnitude (sin, cos). With u the last word of the
// (m+1)-word arrays, a Horner step adds at most 2u (a quotient rounded to
// nearest, a product within 1.5u of the exact one) and damps what came before
// by the factor of its step: t/k < 0.7 for exp, t/(2k(2k-1)) < 0.31 for cos,
// less for sin. The argument cut to the array adds at most 1u (2u after
// exp's slope), the terms left out at most u/2 (the term counts aim at
// 64m+1 bits). So exp's sum errs by under 6.5u: 7 units of its last place
// in [1, 2); cos's sum by under 5u: 10 units of its last place in [0.7, 1);
// sin's quotient sin(y)/y by under 5.2u relative, and the truncated product
// by y adds one unit: 12 units. Measured: under 2.5 units for all three.
struct Series {
  const char *name;
  Kernel kernel;
  int (*exact)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  double bound;
};
const Series kSeries[] = {
    {"exp", morvel_array_exp, mpfr_exp, 7},
    {"cos", morvel_array_cos, mpfr_cos, 10},
    {"sin", morvel_array_sin, mpfr_sin, 12},
};

// A kernel argument of m mantissa words: exponents -1 .. -4 mostly and, one
// time in five, from -1 down past the kernels' zero tests (-64m - 4); below
// ln 2 for exp (positive) and pi/4 for sin and cos (either sign), every
// seventh with exponent -1 the constant itself cut to m words.
Words argument(Rng &rng, int64_t m, int i, bool exp) {
  Words x = random_number(rng, m, i % 5 == 0 ? -64 * m - 4 : -4, -1);
  const uint64_t *top = exp ? lumval::tables::morvel_ln2 : lumval::tables::piq;
  if (exp) x[0] &= ~kSign;
  if ((x[0] & kInf) == kBias - 1 &&
      (i % 7 == 0 || !std::lexicographical_compare(x.begin() + 1, x.end(), top + 1, top + m + 1)))
    std::copy(top + 1, top + m + 1, x.begin() + 1);
  return x;
}

// The kernels at widths around the term tables' end (159) and the rules'
// start (160) besides small ones.
TEST(Accuracy, SeriesKernelsWithinTheirBounds) {
  Rng rng(41);
  struct Width {
    int64_t m;
    int count;
  };
  for (const Series &k : kSeries) {
    double worst = 0;
    for (const Width s : {Width{2, 60}, Width{3, 60}, Width{4, 40}, Width{5, 40}, Width{7, 40}, Width{12, 30},
                          Width{24, 20}, Width{159, 4}, Width{160, 4}}) {
      const int64_t m = s.m;
      for (int i = 0; i < s.count; ++i) {
        const Words x = argument(rng, m, i, k.kernel == morvel_array_exp);
        Words got(m + 1, 0x5A5A);
        k.kernel(x.data(), got.data(), m);
        Mp v(bits(m) + 256);
        to_mpfr(v, x.data(), m);
        k.exact(v, v, MPFR_RNDN);
        const double units = std::fabs(units_below(got.data(), m, v));
        worst = std::max(worst, units);
        ASSERT_LE(units, k.bound) << k.name << " m=" << m << " " << hex(x) << " = " << hex(got);
      }
    }
    std::printf("%s: worst %.2f units of the last place\n", k.name, worst);
  }
}

}  // namespace
