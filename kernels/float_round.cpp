// The four rounding functions: a truncated result and its guard word become a
// result rounded toward zero, to nearest (ties to even), up or down.
#include <algorithm>

#include "kernels/settings/limits.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

// A zero becomes the smallest magnitude of its sign, k - 1 in its last word
// (out of line: the rounding of a nonzero number stays a leaf).
[[gnu::noinline, gnu::cold]] void round_zero_up(uint64_t *c, u64 k, int64_t n) {
  c[0] += 1;
  words::fill(c + 1, n - 1, 0);
  c[n] = k - 1;
}

// Adds k units (1 or 2) to the magnitude of c.
inline void add_units(uint64_t *c, u64 k, int64_t n) {
  if (exp_field(c[0]) == 0) {
    round_zero_up(c, k, n);
    return;
  }
  // the carry has one form on every processor
  if (words::Ref::add_1(c + 1, c + 1, n, k) == 0) return;
  // the mantissa wrapped to zero: one binade up; an infinity stays infinite
  const u64 e = c[0] + 1;
  c[0] = sign_of(e) != sign_of(c[0]) ? (c[0] | kExpMask) : e;
}

}  // namespace

extern "C" void morvel_float_round_chop(uint64_t *, uint64_t, int64_t) {}

// Each function decides from g first, so that the precision is only tested
// before c is read.

extern "C" void morvel_float_round_near(uint64_t *c, uint64_t g, int64_t n) {
  if (g < kHalf || n < kMinPrecision) return;
  if (g > kHalf || (c[n] & 1)) add_units(c, 1, n);
}

extern "C" void morvel_float_round_plus(uint64_t *c, uint64_t g, int64_t n) {
  if (g == 0 || n < kMinPrecision) return;
  if (!sign_of(c[0])) add_units(c, g == kAllOnes ? 2 : 1, n);
}

extern "C" void morvel_float_round_minus(uint64_t *c, uint64_t g, int64_t n) {
  if (g == 0 || n < kMinPrecision) return;
  if (sign_of(c[0])) add_units(c, g == kAllOnes ? 2 : 1, n);
}
