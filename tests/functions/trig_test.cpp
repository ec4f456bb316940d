// Sine and cosine: zeros, tiny and huge arguments, symmetry, the guard word,
// and the error against MPFR.
#include <gtest/gtest.h>

#include "lumval.h"
#include "tests/functions/func_support.h"

using namespace lvtest;

namespace {

using Fn = uint64_t (*)(uint64_t *, const uint64_t *, int64_t, uint64_t *);

// The 2n+4 work words are filled with a nonzero pattern. The call returns the guard word.
uint64_t call(Fn f, Words &r, const Words &x, int64_t n) {
  Words work(2 * n + 4, 0xABCD);
  return f(r.data(), x.data(), n, work.data());
}

// For both signed zeros, sin gives the zero of the same sign and writes only the exponent word.
// cos gives exactly 1, writing every word. The guard is 0 for both.
TEST(SinCos, Zeros) {
  const int64_t n = 3;
  for (uint64_t z : {uint64_t{0}, kSign}) {
    Words r = {1, 2, 3, 4};
    EXPECT_EQ(call(morvel_float_sin, r, num(n, z, {9, 9, 9}), n), 0u);
    EXPECT_EQ(r, (Words{z, 2, 3, 4})) << "only the exponent word is written";
    EXPECT_EQ(call(morvel_float_cos, r, num(n, z, {9, 9, 9}), n), 0u);
    EXPECT_EQ(r, num(n, kBias));
  }
}

TEST(SinCos, TinyArguments) {
  for (int64_t n : {2, 5}) {
    // The exponent lies 32(n+1)+1 below kBias, so 97 below at n = 2. Here sin returns x bit for
    // bit and cos returns exactly 1, both with guard 0.
    const uint64_t e = kBias - static_cast<uint64_t>(32 * (n + 1) + 1);
    for (uint64_t sign : {uint64_t{0}, kSign}) {
      const Words x = num(n, sign | e, {0x123, ~0ull});
      Words r(n + 1);
      EXPECT_EQ(call(morvel_float_sin, r, x, n), 0u);
      EXPECT_EQ(r, x);
      EXPECT_EQ(call(morvel_float_cos, r, x, n), 0u);
      EXPECT_EQ(r, num(n, kBias));
    }
  }
}

// Infinities and |x| >= 2^65536, which the reduction cannot hold: +0 with all
// words written and guard 0, for both functions.
TEST(SinCos, HugeArgumentsGivePlusZero) {
  const int64_t n = 2;
  for (uint64_t e : {kBias + 65536, kBias + 1000000, kInf}) {
    for (uint64_t sign : {uint64_t{0}, kSign}) {
      for (Fn f : {morvel_float_sin, morvel_float_cos}) {
        Words r(n + 1, 0x77);
        EXPECT_EQ(call(f, r, num(n, sign | e, {5, 6}), n), 0u);
        EXPECT_EQ(r, Words(n + 1, 0));
      }
    }
  }
  // the largest reducible exponent is computed (its reduced value has lost
  // its correct words at the working precision's cap)
  Words r(n + 1);
  // Only the exponent field is checked here: it must be at most kBias. The mantissa words are not
  // compared.
  call(morvel_float_sin, r, num(n, kBias + 65535, {5, 6}), n);
  EXPECT_LE(r[0] & kInf, kBias);
}

// cos is even and sin is odd. Negating x leaves cos unchanged bit for bit and flips only sin's
// sign bit. The guards agree in both cases.
TEST(SinCos, Symmetry) {
  Rng rng(9);
  for (int i = 0; i < 40; ++i) {
    const int64_t n = 2 + static_cast<int64_t>(rng() % 6);
    Words x = random_number(rng, n, -5, 20);
    x[0] &= ~kSign;
    Words neg = x;
    neg[0] |= kSign;
    Words a(n + 1), b(n + 1);
    uint64_t ga = call(morvel_float_cos, a, x, n), gb = call(morvel_float_cos, b, neg, n);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ga, gb);
    ga = call(morvel_float_sin, a, x, n);
    gb = call(morvel_float_sin, b, neg, n);
    a[0] ^= kSign;
    EXPECT_EQ(a, b);
    EXPECT_EQ(ga, gb);
  }
}

// The result is the kernel's (n+1)-word value cut to n words, the guard word
// the dropped word, for each quadrant.
TEST(SinCos, GuardIsTheDroppedInternalWord) {
  // The expected result is rebuilt at m = n+1 words. |x| is reduced to y with quadrant q. An odd q
  // swaps sin and cos. sin is negated when q ≥ 2 differs from x < 0, and cos in quadrants 1 and 2.
  // Words 0..n form the result, and word m is the guard.
  const int64_t n = 3, m = n + 1;
  for (double v : {0.5, 0.9, 2.5, 4.0, 5.5, -1.2}) {
    Words x(n + 1), wide(m + 1);
    morvel_float_dtolv(v, x.data(), n);
    wide = x;
    wide.push_back(0);
    wide[0] &= ~kSign;
    Words y(m + 1), s(m + 1), c(m + 1);
    int64_t k = 0;
    const int64_t q = morvel_add_reduction(wide.data(), 3, y.data(), m, &k);
    morvel_array_sin(y.data(), s.data(), m);
    morvel_array_cos(y.data(), c.data(), m);
    Words want_sin = (q & 1) ? c : s, want_cos = (q & 1) ? s : c;
    if ((q >= 2) != (v < 0)) want_sin[0] ^= kSign;
    if (q == 1 || q == 2) want_cos[0] ^= kSign;
    Words r(n + 1);
    EXPECT_EQ(call(morvel_float_sin, r, x, n), want_sin[m]) << v;
    EXPECT_EQ(r, Words(want_sin.begin(), want_sin.begin() + m)) << v;
    EXPECT_EQ(call(morvel_float_cos, r, x, n), want_cos[m]) << v;
    EXPECT_EQ(r, Words(want_cos.begin(), want_cos.begin() + m)) << v;
  }
}

// Calling with r and x as one vector must give the same words and guard as separate storage.
TEST(SinCos, ResultMayShareTheArgumentsStorage) {
  Rng rng(6);
  for (Fn f : {morvel_float_sin, morvel_float_cos}) {
    for (int i = 0; i < 10; ++i) {
      const int64_t n = 2 + static_cast<int64_t>(rng() % 10);
      Words x = random_number(rng, n, -3, 10);
      Words r(n + 1);
      const uint64_t g = call(f, r, x, n);
      EXPECT_EQ(call(f, x, x, n), g);
      EXPECT_EQ(x, r);
    }
  }
}

// The error is measured with the guard word appended to the n result words, over argument
// exponents from -140 to 64. Both functions must lie within 4 units either way.
TEST(SinCos, NearTheExactValue) {
  Rng rng(13);
  for (int64_t n : {2, 3, 8}) {
    for (int i = 0; i < 1000; ++i) {
      const Words x = random_number(rng, n, -140, 64);
      for (int f = 0; f < 2; ++f) {
        Words r(n + 1);
        const uint64_t g = call(f ? morvel_float_cos : morvel_float_sin, r, x, n);
        Mp v(64 * n + 512);
        to_mpfr(v, x.data(), n);
        (f ? mpfr_cos : mpfr_sin)(v, v, MPFR_RNDN);
        const double err = internal_units_below(r, g, n, v);
        ASSERT_GT(err, -4.0) << (f ? "cos " : "sin ") << hex(x);
        ASSERT_LT(err, 4.0) << (f ? "cos " : "sin ") << hex(x);
      }
    }
  }
}

}  // namespace
