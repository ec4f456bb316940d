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
#include <algorithm>

#include "kernels/settings/limits.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

template <class W>
u64 array_idiv(u64 *q, const u64 *a, u64 d, i64 n, i64 *first_nonzero) {
  i64 k;
  if constexpr (flavour_windows) {
    // This flavour finds the first nonzero word itself (the last word when
    // all are zero) and only advances the counter.
    k = std::find_if(a, a + n - 1, [](u64 w) { return w != 0; }) - a;
  } else {
    k = *first_nonzero;
    if (k < 0) {
      k = 0;
      *first_nonzero = 0;
    }
    if (k >= n) {
      words::fill(q, n, 0);
      return 0;
    }
  }
  words::fill(q, k, 0);

  u64 r = 0;
  if (d == 0) {
    words::fill(q + k, n - k, kAllOnes);
  } else {
    r = words::divrem_1<W>(q + k, a + k, n - k, words::make_divisor<W>(d));
    // 2r > d, or 2r = d with an odd last word: one more unit, carried upward
    // (r against d - r is 2r against d without overflow)
    if (r > d - r || (r == d - r && (q[n - 1] & 1))) W::add_1(q + k, q + k, n - k, 1);
  }
  if (q[k] == 0) *first_nonzero = static_cast<i64>(static_cast<u64>(*first_nonzero) + 1);
  return r;
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_array_idiv(uint64_t *q, const uint64_t *a, uint64_t d, int64_t n, int64_t *first_nonzero) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // no words: nothing is read or written
  // the division step has one form on every x86-64 processor: no set to choose
  return detail::array_idiv<words::X86>(q, a, d, n, first_nonzero);
}
