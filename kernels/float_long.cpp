// Exact conversions of 64-bit integers into numbers.
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

// n = 0 writes the exponent word alone; below that nothing is written.
void from_magnitude(uint64_t *c, u64 sign, u64 v, int64_t n) {
  if (n < 0) return;
  words::fill(c, n + 1, 0);
  if (v == 0) return;
  const int p = top_bit(v);
  // the bits below the leading one, left-aligned (nothing when p = 0)
  if (n >= 1) c[1] = p == 0 ? 0 : v << (64 - p);
  c[0] = sign | (kBias + static_cast<u64>(p));
}

}  // namespace

extern "C" void morvel_float_ltolv(uint64_t *c, int64_t v, int64_t n) {
  // the Windows flavour reads only the low 32 bits of v
  if constexpr (flavour_windows) v = static_cast<int32_t>(v);
  const u64 sign = v < 0 ? kSign : 0;
  const u64 mag = v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v);
  from_magnitude(c, sign, mag, n);
}

extern "C" void morvel_float_ulong(uint64_t *c, uint64_t v, int64_t n) { from_magnitude(c, 0, v, n); }
