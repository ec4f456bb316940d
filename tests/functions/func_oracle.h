// Error measures for the elementary functions against MPFR.
#pragma once

#include <mpfr.h>

#include <cstdint>

#include "oracle.h"

namespace lvtest {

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

}  // namespace lvtest
