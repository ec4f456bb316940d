// The series kernels run their Horner steps fused at small widths; they must
// give the words of the steps as written, every step through the array
// primitives, at every width.
#include <gtest/gtest.h>

#include "lumval.h"
#include "tests/support/words.h"

using namespace lvtest;

namespace {

int64_t unbiased(uint64_t e) { return static_cast<int64_t>(e & kInf) - static_cast<int64_t>(kBias); }

Words literal_exp(const Words &x, int64_t m) {
  const int64_t w = m + 1, E = unbiased(x[0]);
  Words dst(w, 0), t(w);
  dst[0] = kBias;
  if (E < -64 * m - 2) return dst;
  const int64_t K = morvel_taylor_tranc_exp(m, E);
  morvel_lumval_to_array(x.data(), E, t.data(), w);
  dst[0] = 1;
  for (int64_t k = K; k >= 1; --k) {
    int64_t fnz = 0;
    morvel_array_idiv(dst.data(), dst.data(), static_cast<uint64_t>(k), w, &fnz);
    morvel_array_mul(dst.data(), dst.data(), t.data(), w);
    dst[0] += 1;
  }
  if (dst[0] == 1) {
    dst[0] = kBias;
  } else {
    dst.assign(w, 0);
    dst[0] = kBias + 1;
  }
  return dst;
}

// odd = -1: cos y; odd = +1: sin y.
Words literal_trig(const Words &y, int64_t m, int odd) {
  const int64_t w = m + 1, E = unbiased(y[0]);
  Words dst(w, 0), t(w);
  if (E < -32 * m) {
    if (odd > 0) return y;
    dst[0] = kBias;
    return dst;
  }
  const int64_t K = odd < 0 ? morvel_taylor_tranc_cos(m, E) : morvel_taylor_tranc_sin(m, E);
  morvel_lumval_to_array(y.data(), E, dst.data(), w);
  morvel_array_mul(t.data(), dst.data(), dst.data(), w);
  dst.assign(w, 0);
  dst[0] = 1;
  for (int64_t k = K; k >= 1; --k) {
    int64_t fnz = 0;
    morvel_array_idiv(dst.data(), dst.data(), static_cast<uint64_t>((2 * k) * (2 * k + odd)), w, &fnz);
    morvel_array_mul(dst.data(), dst.data(), t.data(), w);
    morvel_array_2s_complement(dst.data(), dst.data(), w);
  }
  if (dst[0] != 0) {
    dst[0] = kBias;
  } else {
    morvel_sll_onebit(dst.data(), w);
    dst[0] = kBias - 1;
  }
  if (odd > 0) morvel_float_mul(dst.data(), y.data(), dst.data(), m);
  return dst;
}

TEST(SeriesKernels, SameWordsAsTheStepsAsWritten) {
  Rng rng(41);
  for (int64_t m = 2; m <= 24; ++m) {
    for (int i = 0; i < 60; ++i) {
      // exponents -1 .. -3 mostly, some far smaller
      const int64_t lo = i % 5 == 0 ? -64 * m : -3;
      Words x = random_number(rng, m, lo, -1);
      x[0] &= ~kSign;
      if (x[0] == kBias - 1) x[1] &= 0x5FFFFFFFFFFFFFFFull;  // below ln 2
      Words got(m + 1);
      morvel_array_exp(x.data(), got.data(), m);
      ASSERT_EQ(got, literal_exp(x, m)) << "exp m=" << m << " " << hex(x);

      Words y = random_number(rng, m, lo, -1);
      if (y[0] & 1) y[1] &= 0x7FFFFFFFFFFFFFFFull;  // |y| <= pi/4 (0.785) for exponent -1
      morvel_array_cos(y.data(), got.data(), m);
      ASSERT_EQ(got, literal_trig(y, m, -1)) << "cos m=" << m << " " << hex(y);
      morvel_array_sin(y.data(), got.data(), m);
      ASSERT_EQ(got, literal_trig(y, m, +1)) << "sin m=" << m << " " << hex(y);
    }
  }
}

}  // namespace
