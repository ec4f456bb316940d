// Helpers of the elementary-function tests: the error of a result against an
// MPFR value (measured at the functions' internal
// precision), and the domain errors that end the process.
#pragma once

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <functional>
#include <string>

#include "kernels/settings/flavour.h"
#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/oracle.h"

namespace lvtest {

// A guard word as the functions return it: the Windows flavour keeps its
// high 32 bits. widened() undoes that as far as it can; kGuardSlack is what
// the lost bits may be worth, in units of the guard word's last bit.
inline uint64_t returned(uint64_t g) { return lumval::flavour_windows ? g >> 32 : g; }
inline uint64_t widened(uint64_t g) { return lumval::flavour_windows ? g << 32 : g; }
inline constexpr double kGuardSlack = lumval::flavour_windows ? 4294967296.0 : 0.0;

// A function's result of precision n with its returned guard word, read as the number
// of n+1 mantissa words it was truncated from, minus exact, in units of
// 2^(e - 64(n+1)): the last of those n+1 words for a number in [2^e, 2^(e+1)).
inline double units_at(const Words &r, uint64_t g, mpfr_srcptr exact, int64_t n, long e) {
  Words v(r);
  v.push_back(widened(g));
  Mp val(bits(n + 1)), diff(bits(n + 1) + mpfr_get_prec(exact) + 64);
  to_mpfr(val, v.data(), n + 1);
  mpfr_sub(diff, val, exact, MPFR_RNDN);
  mpfr_mul_2si(diff, diff, 64 * (n + 1) - e, MPFR_RNDN);
  return mpfr_get_d(diff, MPFR_RNDN);
}

// The same at exact's own exponent (exact finite and nonzero).
inline double internal_units(const Words &r, uint64_t g, mpfr_srcptr exact, int64_t n) {
  return units_at(r, g, exact, n, mpfr_get_exp(exact) - 1);
}

// (exact - got) in units of the last place of got, a nonzero finite number of
// precision n: positive when got lies below the exact value in magnitude
// (truncated results), as a double.
inline double units_below(const uint64_t *got, int64_t n, mpfr_srcptr exact) {
  Mp g(64 * n + 64), d(64 * n + 256);
  to_mpfr(g, got, n);
  mpfr_sub(d, exact, g, MPFR_RNDN);
  if (mpfr_signbit(exact)) mpfr_neg(d, d, MPFR_RNDN);
  const long e = mpfr_get_exp(g) - 1;  // got in [2^e, 2^(e+1))
  mpfr_mul_2si(d, d, 64 * n - e, MPFR_RNDN);
  return mpfr_get_d(d, MPFR_RNDN);
}

// The same for a series function's internal result: r of precision n and its
// guard word as word n+1, in units of that word.
inline double internal_units_below(const Words &r, uint64_t guard, int64_t n, mpfr_srcptr exact) {
  Words wide(r.begin(), r.begin() + n + 1);
  wide.push_back(guard);
  return units_below(wide.data(), n + 1, exact);
}

// fn(x) for a number x of precision n, 64 bits beyond the functions'
// internal precision, rounded to nearest.
using MpfrFn = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
struct Exact {
  Mp v;
  Exact(MpfrFn fn, const Words &x, int64_t n) : v(bits(n + 1) + 64) {
    Mp xm(bits(n));
    to_mpfr(xm, x.data(), n);
    fn(v, xm, MPFR_RNDN);
  }
};

// A function of one number with a work array and a reciprocal table (log,
// atan), called with a work array of exactly the stated size and a table
// that starts all zero and is kept from call to call.
struct TableCall {
  using Fn = uint64_t (*)(uint64_t *, const uint64_t *, int64_t, uint64_t *, uint64_t *);
  Fn fn;
  int64_t n;
  Words work, table;
  TableCall(Fn f, int64_t n_, int64_t work_words)
      : fn(f), n(n_), work(static_cast<size_t>(work_words), 0xDEAD), table(static_cast<size_t>(500 * (n_ + 2)), 0) {}
  uint64_t operator()(Words &r, const Words &x) {
    r.assign(static_cast<size_t>(n + 1), 0xBEEF);
    return fn(r.data(), x.data(), n, work.data(), table.data());
  }
};

// Worst |error| seen, for the summary a differential test prints.
struct Worst {
  double units = 0;
  std::string where;
  void see(double u, const std::string &w) {
    if (std::fabs(u) > std::fabs(units)) {
      units = u;
      where = w;
    }
  }
};

// fn must end the process with status 1 and exactly `message` on standard
// error, `out` (nothing, but for the square root) on standard output.
inline void expect_domain_error(const std::function<void()> &fn, const std::string &message, const std::string &what,
                                const std::string &out = "") {
  const ChildResult c = run_in_child(fn);
  EXPECT_TRUE(c.exited) << what << " signal " << c.signal;
  EXPECT_EQ(c.status, 1) << what;
  EXPECT_EQ(c.err, message) << what;
  EXPECT_EQ(c.out, out) << what;
}

}  // namespace lvtest
