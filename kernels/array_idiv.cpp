// Division of a fixed-point array by a word, rounded to nearest (ties to
// even) on the last word, with the caller's first-nonzero counter.
//
// q = a / d over words k..n-1 (k = *first_nonzero; words 0..k-1 of a are known
// to be zero and are not read, those of q are cleared); the remainder of the
// truncated division is returned. When q[k] comes out zero the counter moves
// on by one, so a counter that was exact stays exact.
//
// Outside the documented range: n < 1 does nothing and returns 0; a negative
// counter is taken as 0 (and stored back as 0); d = 0 gives the saturated
// quotient, all ones in words k..n-1, with remainder 0. The rounding test
// compares r with d - r, which is 2r against d without overflow, so it holds
// for divisors above 2^63 as well.
#include "divide_word.h"
#include "lumval.h"
#include "word.h"

namespace lumval::detail {
namespace {

// q[k..n-1] = a[k..n-1] / d truncated; returns the remainder. k < n, d != 0.
u64 divide_words(u64 *q, const u64 *a, u64 d, i64 k, i64 n) {
  const WordDivisor dv = make_divisor(d);
  const unsigned s = dv.shift;
  u64 hi = a[k];
  u64 r = (hi >> 1) >> (63 - s);  // the bits of a[k] that the normalising shift pushes out
  for (i64 i = k; i < n - 1; ++i) {
    const u64 lo = a[i + 1];
    q[i] = div_2by1(r, shift_in(hi, lo, s), dv, r);
    hi = lo;
  }
  q[n - 1] = div_2by1(r, hi << s, dv, r);
  return r >> s;
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_array_idiv(uint64_t *q, const uint64_t *a, uint64_t d, int64_t n,
                                      int64_t *first_nonzero) {
  using namespace lumval;
  if (n < 1) return 0;
  i64 k;
  if constexpr (flavour_windows) {
    // This flavour finds the first nonzero word itself (the last word when
    // all are zero) and only advances the counter.
    k = 0;
    while (k < n - 1 && a[k] == 0) ++k;
  } else {
    k = *first_nonzero;
    if (k < 0) {
      k = 0;
      *first_nonzero = 0;
    }
    if (k >= n) {
      for (i64 i = 0; i < n; ++i) q[i] = 0;
      return 0;
    }
  }
  for (i64 i = 0; i < k; ++i) q[i] = 0;

  u64 r = 0;
  if (d == 0) {
    for (i64 i = k; i < n; ++i) q[i] = kAllOnes;
  } else {
    r = detail::divide_words(q, a, d, k, n);
    // 2r > d, or 2r = d with an odd last word: one more unit, carried upward.
    if (r > d - r || (r == d - r && (q[n - 1] & 1))) {
      for (i64 i = n - 1; i >= k && ++q[i] == 0; --i) {
      }
    }
  }
  if (q[k] == 0) *first_nonzero = static_cast<i64>(static_cast<u64>(*first_nonzero) + 1);
  return r;
}
