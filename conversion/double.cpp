// Conversions between numbers and IEEE doubles.
//
// A double goes into a number exactly (subnormals are normalised). A number
// goes into a double by a fixed rule on its exponent word and mantissa word 1
// alone: to nearest with a half rounded away from zero in the normal range,
// rounded up (away from zero) in the subnormal range.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

constexpr u64 kDoubleBias = 0x3FFFFFFFFFFFFC00ull;  // kBias - 1023
constexpr u64 kFracMask = (1ull << 52) - 1;

u64 bits_of(double v) { return std::bit_cast<u64>(v); }
double double_of(u64 b) { return std::bit_cast<double>(b); }

}  // namespace

extern "C" void morvel_float_dtolv(double value, uint64_t *dest, int64_t n) {
  n = outer_int(n);
  const u64 b = bits_of(value);
  const u64 s = b & kSign;
  const u64 e11 = (b >> 52) & 0x7FF;
  const u64 f = b & kFracMask;
  if (e11 == 0x7FF && f != 0) {
    std::fputs("Warning: Can't convert NaN to a lumval number.\n", stderr);
    return;
  }
  // A precision below 1 keeps the writes inside the caller's n+1 words.
  if (n < 0) return;
  u64 w0, w1, rest = 0;
  if (e11 == 0x7FF) {  // infinity: the same all-ones pattern as an overflow
    w0 = s | kExpMask;
    w1 = rest = kAllOnes;
  } else if (e11 != 0) {  // normal
    w0 = s | (e11 + kDoubleBias);
    w1 = f << 12;
  } else if (f == 0) {  // zero of the double's sign
    w0 = s;
    w1 = 0;
  } else {  // subnormal: normalise; z is at most 51
    const u64 g = f << 12;
    const int z = clz(g);
    w0 = s | (kDoubleBias - static_cast<u64>(z));
    w1 = g << (z + 1);
  }
  dest[0] = w0;
  if (n >= 1) dest[1] = w1;
  if (n >= 2) std::fill(dest + 2, dest + 1 + n, rest);
}

extern "C" double morvel_float_lvtod(const uint64_t *x) {
  const u64 s = x[0] & kSign;
  const i64 e = static_cast<i64>(exp_field(x[0])) - static_cast<i64>(kBias);
  const u64 m = x[1];
  if (e > 1023 || (e == 1023 && m >= 0xFFFFFFFFFFFFF800ull)) return double_of(s | 0x7FF0000000000000ull);
  if (e >= -1022) {
    u64 frac = m >> 12;
    u64 be = static_cast<u64>(e + 1023);
    if (m & 0x800) {
      ++frac;
      if (frac >> 52) {  // carried out of the 52 fraction bits
        frac = 0;
        ++be;
      }
    }
    return double_of(s | (be << 52) | frac);
  }
  if (e >= -1074) {
    // the 53-bit significand halved 1 to 52 times, each dropped one rounding up
    const unsigned c = static_cast<unsigned>(-1022 - e);
    const u64 g = (m >> 12) | (1ull << 52);
    const u64 q = (g + ((1ull << c) - 1)) >> c;
    return double_of(s | q);
  }
  return double_of(s);  // underflow, zeros included
}
