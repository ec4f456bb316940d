// The square root: x = 2^(2k) A with 1 <= A < 4, sqrt(x) = 2^k sqrt(A), where
// sqrt(A) = A / sqrt(A) comes from Newton's iteration for 1/sqrt(A),
// Y = Y (3 - A Y^2) / 2, on fixed-point arrays of n+1 words, from a
// double-precision seed credited with 50 bits. Everything lives in the
// caller's work array.
//
// The seed has one fraction word, so the first pass multiplies operands with
// at most three leading nonzero words: its products form only the partial
// products of those words, which give the same sums (and so the same words)
// as the full products.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "functions/domain_checks.h"
#include "functions/func_common.h"
#include "kernels/products/engine.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

constexpr i64 kSeedBits = 50;

// The seed 1/sqrt(d) for d = A truncated to a double: Y (integer word, then
// fraction) holds its 53-bit significand exactly.
void seed(u64 *Y, u64 x1, u64 parity) {
  const u64 bits = ((1023 + parity) << 52) | (x1 >> 12);
  const double q = 1.0 / std::sqrt(std::bit_cast<double>(bits));
  if (q == 1.0) {
    Y[0] = 1;
    return;
  }
  const u64 qbits = std::bit_cast<u64>(q);
  Y[1] = (qbits << 11) | kSign;
}

constexpr i64 kShortWords = 3;

// c = a * b over w words, the words of morvel_array_mul, for b whose words
// from L (1 .. 3) on are zero; c may be b's storage, not a's. Up to the
// high-half product's widths the sum is formed row by row from b's L words:
// E_t (t = 0 .. w+1) collects the high word of column t and the low word of
// column t-1 for the columns 0 .. w, and only the high words of column w+1;
// c = E_1 .. E_w, one unit more when E_(w+1) reaches one half, E_0 dropped.
void mul_short(u64 *c, const u64 *a, const u64 *b, i64 L, i64 w) {
  if (!(flavour_windows || w <= kHighHalfMaxWords)) {
    morvel_array_mul(c, a, b, w);
    return;
  }
  u64 v[kShortWords];
  words::copy(v, b, L);
  words::fill(c, w, 0);
  u64 below = 0;  // E_(w+1)
  auto word = [&](i64 t) -> u64 & { return t == w + 1 ? below : c[t - 1]; };
  for (i64 j = 0; j < L; ++j) {
    if (v[j] == 0) continue;
    const i64 last_full = w - j < w - 1 ? w - j : w - 1;  // a's last index in a full column
    // the high word of column w+1 (index w+1-j), if a has that word
    u64 high = 0;
    if (w + 1 - j <= w - 1) mul_wide(a[w + 1 - j], v[j], high);
    u128 carry = 0;
    for (i64 t = w + 1; t >= 1; --t) {
      const i64 i = t - 1 - j;  // the product whose low word lands on E_t
      u64 lo = 0, hi = 0;
      if (i >= 0 && i <= last_full) lo = mul_wide(a[i], v[j], hi);
      const u128 sum = carry + word(t) + lo + high;
      word(t) = static_cast<u64>(sum);
      carry = sum >> 64;
      high = hi;
      if (i < 0 && carry == 0) break;
    }
  }
  if (below >= kSign) words::Ref::add_1(c, c, w, 1);
}

[[noreturn]] void domain_error(u64 ew) {
  std::printf("%016llx\n", static_cast<unsigned long long>(ew));
  std::fflush(stdout);
  std::fputs("sqrt : domain error\n", stderr);
  std::exit(1);
}

}  // namespace

extern "C" uint64_t morvel_float_sqrt(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work) {
  n = outer_int(n);
  if (n < 1) return 0;
  const i64 s = n + 2;  // slot size
  const i64 w = n + 1;  // arithmetic width
  words::fill(work, 4 * s, 0);
  u64 *A = work, *Y = work + s, *Z = work + 2 * s, *C = work + 3 * s;
  const u64 ew = x[0];
  if (domain_checks::sqrt_domain_error(x)) domain_error(ew);
  if (ew == kExpMask) {
    r[0] = kExpMask;
    words::fill(r + 1, n, 0);
    return 0;
  }
  if (ew == 0) {
    r[0] = 0;
    return 0;
  }
  const i64 E = static_cast<i64>(ew - kBias);
  const i64 k = E >> 1;
  const u64 parity = static_cast<u64>(E) & 1;

  if (parity == 0) {
    A[0] = 1;
    words::copy(A + 1, x + 1, n);
  } else {
    A[0] = 2 + words::Ref::lshift(A + 1, x + 1, n, 1);
  }
  seed(Y, x[1], parity);
  C[0] = 3;

  // the first pass: Y has two leading words, Y^2 three; the product
  // Z * Y goes straight into Y, which is then halved in place
  const i64 short_words = w < kShortWords ? w : kShortWords;
  mul_short(Z, Y, Y, 2, w);
  mul_short(Z, A, Z, short_words, w);
  morvel_array_sub(Z, C, Z, w);
  mul_short(Y, Z, Y, 2, w);
  shift_right_1(Y, Y, s);
  for (i64 b = 2 * kSeedBits; b < 64 * w; b *= 2) {
    morvel_array_mul(Z, Y, Y, w);
    morvel_array_mul(Z, Z, A, w);
    morvel_array_sub(Z, C, Z, w);
    morvel_array_mul(Z, Z, Y, w);
    shift_right_1(Y, Z, s);
  }
  morvel_array_mul(Z, Y, A, w);

  u64 g = 0;
  if (Z[0] == 1) {
    r[0] = kOne + static_cast<u64>(k);
    words::copy(r + 1, Z + 1, n);
  } else if (Z[0] >= 2) {
    r[0] = kTwo + static_cast<u64>(k);
    g = Z[n] << 63;
    shift_right_1(r + 1, Z + 1, n);
    r[1] |= Z[0] << 63;
  } else {
    r[0] = kOne - 1 + static_cast<u64>(k);
    words::Ref::lshift(r + 1, Z + 1, n, 1, Z[n + 1]);
  }
  return outer_guard(g);
}
