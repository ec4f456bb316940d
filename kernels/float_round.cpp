// The four rounding functions: a truncated result and its guard word become a
// result rounded toward zero, to nearest (ties to even), up or down.
#include "lumval.h"
#include "word.h"

using namespace lumval;

namespace {

// Adds k units (1 or 2) to the magnitude of c.
inline void add_units(uint64_t *c, u64 k, int64_t n) {
  if (exp_field(c[0]) == 0) {  // a zero becomes the smallest magnitude of its sign
    c[0] += 1;
    for (int64_t i = 1; i < n; ++i) c[i] = 0;
    c[n] = k - 1;
    return;
  }
  u64 w = c[n] + k;
  c[n] = w;
  if (w >= k) return;
  for (int64_t i = n - 1; i >= 1; --i) {
    if (++c[i] != 0) return;
  }
  // the mantissa wrapped to zero: one binade up; an infinity stays infinite
  const u64 e = c[0] + 1;
  c[0] = sign_of(e) != sign_of(c[0]) ? (c[0] | kExpMask) : e;
}

}  // namespace

extern "C" void morvel_float_round_chop(uint64_t *, uint64_t, int64_t) {}

extern "C" void morvel_float_round_near(uint64_t *c, uint64_t g, int64_t n) {
  constexpr u64 half = 0x8000000000000000ull;
  if (n < 1) return;
  if (g > half || (g == half && (c[n] & 1))) add_units(c, 1, n);
}

extern "C" void morvel_float_round_plus(uint64_t *c, uint64_t g, int64_t n) {
  if (n < 1) return;
  if (g != 0 && !sign_of(c[0])) add_units(c, g == kAllOnes ? 2 : 1, n);
}

extern "C" void morvel_float_round_minus(uint64_t *c, uint64_t g, int64_t n) {
  if (n < 1) return;
  if (g != 0 && sign_of(c[0])) add_units(c, g == kAllOnes ? 2 : 1, n);
}
