// Test support: the helpers of tests/support/words.h, and an MPFR oracle that converts
// numbers of precision n to MPFR values of 64n+1 bits (or more) and exact
// MPFR results back to truncated numbers.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <vector>

#include "tests/support/words.h"

namespace lvtest {

// RAII MPFR value.
class Mp {
 public:
  explicit Mp(mpfr_prec_t prec) { mpfr_init2(v_, prec); }
  ~Mp() { mpfr_clear(v_); }
  Mp(const Mp &) = delete;
  Mp &operator=(const Mp &) = delete;
  mpfr_ptr get() { return v_; }
  operator mpfr_ptr() { return v_; }
  operator mpfr_srcptr() const { return v_; }

 private:
  mpfr_t v_;
};

// Widen MPFR's exponent range as far as it goes (called once by the helpers).
void widen_mpfr_range();

// Precision of the oracle for numbers of n mantissa words.
inline mpfr_prec_t bits(int64_t n) { return static_cast<mpfr_prec_t>(64 * n + 1); }

// r = x exactly (r's precision must be at least 64n+1); zeros keep their sign,
// infinities become MPFR infinities.
void to_mpfr(mpfr_ptr r, const uint64_t *x, int64_t n);

// A finite nonzero MPFR value cut toward zero to n mantissa words.
struct Cut {
  Words c;        // n+1 words, the exponent word with the sign
  uint64_t next;  // the next 64 bits of the magnitude below word n
  bool sticky;    // any nonzero bit below those 64
  // The exact guard word: next with the sticky bit folded into bit 0.
  uint64_t guard() const { return next | (sticky ? 1u : 0u); }
};
Cut cut(mpfr_srcptr r, int64_t n);

// A value that fits 64n+1 bits as a number of precision n (asserts exactness).
Words from_mpfr(mpfr_srcptr r, int64_t n);

}  // namespace lvtest
