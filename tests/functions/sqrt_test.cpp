// The square root: exact cases, special arguments, the domain error, and the
// error of the Newton iteration against MPFR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "functions/domain_checks.h"
#include "lumval.h"
#include "tests/functions/func_support.h"

using namespace lvtest;

namespace {

// The work words are filled with a nonzero pattern instead of zeros, so the result cannot rely on
// a zeroed scratch area. The return value is the routine's guard word.
uint64_t sqrt_of(Words &r, const Words &x, int64_t n) {
  Words work(4 * n + 8, 0xABCD);
  return morvel_float_sqrt(r.data(), x.data(), n, work.data());
}

// For x = 2^(2k) the root is 2^k exactly. The exponent word's offset from kBias halves, the
// mantissa words match num's, and the guard is 0. k reaches 2^60, where the offset 2k is 2^61.
TEST(Sqrt, PowersOfFourAreExact) {
  for (int64_t n : {2, 3, 9}) {
    for (int64_t k :
         {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{31}, int64_t{-1000}, int64_t{1000}, int64_t{1} << 60}) {
      // For negative k the unsigned sum wraps modulo 2^64, so it still subtracts: k = -1 gives
      // kBias - 2.
      const Words x = num(n, kBias + static_cast<uint64_t>(2 * k));
      // r starts filled with 0x5A5A, so any word the routine fails to write makes the comparison
      // fail.
      Words r(n + 1, 0x5A5A);
      EXPECT_EQ(sqrt_of(r, x, n), 0u);
      EXPECT_EQ(r, num(n, kBias + static_cast<uint64_t>(k))) << "n=" << n << " k=" << k;
    }
  }
}

// An odd exponent 2j+1 gives sqrt(2)·2^j. Exponents +1, -1 = 2·(-1)+1 and +201 must therefore give
// identical mantissa words and guard, with result exponents kBias, kBias-1 and kBias+100.
TEST(Sqrt, OddExponentsShareTheMantissaOfSqrt2) {
  for (int64_t n : {2, 5, 17}) {
    Words two(n + 1), half(n + 1), big(n + 1);
    const uint64_t g2 = sqrt_of(two, num(n, kBias + 1), n);
    EXPECT_EQ(sqrt_of(half, num(n, kBias - 1), n), g2);
    EXPECT_EQ(sqrt_of(big, num(n, kBias + 201), n), g2);
    EXPECT_EQ(two[0], kBias);
    EXPECT_EQ(half[0], kBias - 1);
    EXPECT_EQ(big[0], kBias + 100);
    EXPECT_TRUE(std::equal(two.begin() + 1, two.end(), half.begin() + 1));
    EXPECT_TRUE(std::equal(two.begin() + 1, two.end(), big.begin() + 1));
    EXPECT_EQ(two[1], 0x6A09E667F3BCC908ull);  // sqrt(2) = 1.6A09E667F3BCC908B2FB...
  }
}

// A zero argument gives a zero whose mantissa words are left as they were in r. For infinity, r is
// compared with num(n, kInf), so the stale words 8, 9, 10 must be overwritten.
TEST(Sqrt, ZeroAndInfinity) {
  const int64_t n = 3;
  Words r = {7, 8, 9, 10};
  EXPECT_EQ(sqrt_of(r, num(n, 0, {1, 2, 3}), n), 0u);
  EXPECT_EQ(r, (Words{0, 8, 9, 10})) << "only the exponent word is written";
  EXPECT_EQ(sqrt_of(r, num(n, kInf, {1, 2, 3}), n), 0u);
  EXPECT_EQ(r, num(n, kInf));
}

// Passing one vector as both r and x must reproduce the words and guard of separate storage. The
// sign bit is cleared so the argument stays in the domain.
TEST(Sqrt, ResultMayShareTheArgumentsStorage) {
  Rng rng(3);
  for (int i = 0; i < 20; ++i) {
    const int64_t n = 2 + static_cast<int64_t>(rng() % 12);
    Words x = random_number(rng, n, -300, 300);
    x[0] &= ~kSign;
    Words r(n + 1);
    const uint64_t g = sqrt_of(r, x, n);
    EXPECT_EQ(sqrt_of(x, x, n), g);
    EXPECT_EQ(x, r);
  }
}

// The products of the iteration round on their last word; the final Y A
// magnifies their error by A < 4: over 10^6 random arguments the result lay
// from 3.7 units above to 5.8 units below the exact root at n = 2 .. 8, less
// at larger n.
TEST(Sqrt, WithinTheIterationsErrorOfTheExactRoot) {
  Rng rng(11);
  struct Size {
    int64_t n;
    int count;
  };
  // Widths run from 2 to 1022 words, with fewer arguments as n grows because each MPFR comparison
  // costs more.
  for (const Size s : {Size{2, 3000}, Size{3, 2000}, Size{8, 1000}, Size{40, 200}, Size{200, 30}, Size{1022, 2}}) {
    double lo = 0, hi = 0;
    for (int i = 0; i < s.count; ++i) {
      Words x = random_number(rng, s.n, -5000, 5000);
      x[0] &= ~kSign;
      switch (i % 4) {  // just below a power of four, just above one
        case 1:
          std::fill(x.begin() + 1, x.end(), ~0ull);
          x[0] |= 1;
          break;
        case 2:
          std::fill(x.begin() + 1, x.end(), 0);
          // A last word of 0..7 puts the argument within 7 units of the power itself, or on it
          // when the word is 0.
          x[s.n] = rng() % 8;
          x[0] &= ~1ull;
          break;
        default:
          break;
      }
      Words r(s.n + 1);
      const uint64_t g = sqrt_of(r, x, s.n);
      // The reference root gets 64n+256 bits, well beyond the n words being compared.
      Mp v(64 * s.n + 256);
      to_mpfr(v, x.data(), s.n);
      mpfr_sqrt(v, v, MPFR_RNDN);
      // the guard word carries at most the one bit the normalisation drops
      EXPECT_EQ(g & ~(1ull << 63), 0u);
      // lo and hi keep the extremes for each size, for the report below. The assertions allow a
      // window from -5 to 7 units.
      const double err = units_below(r.data(), s.n, v);
      lo = std::min(lo, err);
      hi = std::max(hi, err);
      ASSERT_GT(err, -5.0) << "n=" << s.n << " x=" << hex(x);
      ASSERT_LT(err, 7.0) << "n=" << s.n << " x=" << hex(x);
    }
    // The spread is stored as a test property, so it reaches the XML report as well as stdout.
    RecordProperty("spread_n" + std::to_string(s.n), std::to_string(lo) + " .. " + std::to_string(hi));
    std::printf("n=%lld: error %.3f .. %.3f units\n", static_cast<long long>(s.n), lo, hi);
  }
}

// The iteration as written: every product through morvel_array_mul at n+1
// words, in slots of n+2 words.
Words literal_sqrt(const Words &x, int64_t n, uint64_t &g) {
  // E is the unbiased exponent. k = E >> 1 floors it, and p is its parity: E = -3 gives k = -2 and
  // p = 1.
  const int64_t s = n + 2, w = n + 1;
  Words A(s, 0), Y(s, 0), Z(s, 0), C(s, 0);
  const int64_t E = static_cast<int64_t>(x[0] - kBias), k = E >> 1;
  const uint64_t p = static_cast<uint64_t>(E) & 1;
  // A holds the argument scaled into [1,4). For even E the integer word is 1. For odd E the
  // mantissa shifts left one bit, and its top bit makes the integer word 2 or 3.
  if (p == 0) {
    A[0] = 1;
    std::copy(x.begin() + 1, x.end(), A.begin() + 1);
  } else {
    A[0] = 2 + (x[1] >> 63);
    for (int64_t i = 1; i < n; ++i) A[i] = (x[i] << 1) | (x[i + 1] >> 63);
    A[n] = x[n] << 1;
  }
  // The double takes exponent 1023+p and the top 52 mantissa bits, so d lies in [1,4). Its
  // reciprocal root seeds Y for the loop, which counts from 50 bits.
  const uint64_t bits = ((1023 + p) << 52) | (x[1] >> 12);
  double d;
  std::memcpy(&d, &bits, 8);
  const double q = 1.0 / std::sqrt(d);
  uint64_t qb;
  std::memcpy(&qb, &q, 8);
  // q lies in (1/2, 1]. It equals 1 only when d is 1, stored as integer word 1. Otherwise the 52
  // fraction bits move to the top of word 1 below bit 63, which restores the implicit leading bit
  // worth 1/2.
  if (q == 1.0) {
    Y[0] = 1;
  } else {
    Y[1] = (qb << 11) | kSign;
  }
  // The loop computes Y ← Y(3 − A·Y²)/2, the Newton step toward 1/sqrt(A).
  C[0] = 3;
  // b doubles each pass until it reaches 64w bits. For w = 3 (192 bits), b takes 50, 100 and 200,
  // so the loop makes two passes.
  for (int64_t b = 50; b < 64 * w; b *= 2) {
    morvel_array_mul(Z.data(), Y.data(), Y.data(), w);
    morvel_array_mul(Z.data(), Z.data(), A.data(), w);
    morvel_array_sub(Z.data(), C.data(), Z.data(), w);
    morvel_array_mul(Z.data(), Z.data(), Y.data(), w);
    Y[0] = Z[0] >> 1;
    for (int64_t i = 1; i <= n + 1; ++i) Y[i] = (Z[i] >> 1) | (Z[i - 1] << 63);
  }
  // A·(1/sqrt(A)) gives sqrt(A) with integer part Z[0], normally 1. A value of 2 or more shifts
  // right and raises the exponent, and its dropped low bit becomes the guard's top bit. A value
  // below 1 shifts left and lowers the exponent.
  morvel_array_mul(Z.data(), Y.data(), A.data(), w);
  Words r(n + 1);
  g = 0;
  if (Z[0] == 1) {
    r[0] = kBias + static_cast<uint64_t>(k);
    std::copy(Z.begin() + 1, Z.begin() + n + 1, r.begin() + 1);
  } else if (Z[0] >= 2) {
    r[0] = kBias + 1 + static_cast<uint64_t>(k);
    for (int64_t i = 1; i <= n; ++i) r[i] = (Z[i] >> 1) | (Z[i - 1] << 63);
    g = Z[n] << 63;
  } else {
    r[0] = kBias - 1 + static_cast<uint64_t>(k);
    for (int64_t i = 1; i <= n; ++i) r[i] = (Z[i] << 1) | (Z[i + 1] >> 63);
  }
  return r;
}

// The first pass forms only the partial products of the seed's words: the
// same words as the steps as written, at every width.
TEST(Sqrt, SameWordsAsTheStepsAsWritten) {
  Rng rng(19);
  for (int64_t n = 1; n <= 40; ++n) {
    for (int i = 0; i < 40; ++i) {
      Words x = random_number(rng, n, -70, 70);
      x[0] &= ~kSign;
      if (i == 0) std::fill(x.begin() + 1, x.end(), 0);  // a seed of exactly one
      if (i == 1) std::fill(x.begin() + 1, x.end(), ~0ull);
      Words r(n + 1);
      uint64_t g_want = 0;
      const uint64_t g = sqrt_of(r, x, n);
      ASSERT_EQ(r, literal_sqrt(x, n, g_want)) << "n=" << n << " " << hex(x);
      ASSERT_EQ(g, g_want) << "n=" << n << " " << hex(x);
    }
  }
  // Single arguments at wider n, where the loop runs more passes.
  for (int64_t n : {100, 718, 719, 720}) {
    Words x = random_number(rng, n, -70, 70);
    x[0] &= ~kSign;
    Words r(n + 1);
    uint64_t g_want = 0;
    const uint64_t g = sqrt_of(r, x, n);
    EXPECT_EQ(r, literal_sqrt(x, n, g_want)) << "n=" << n;
    EXPECT_EQ(g, g_want) << "n=" << n;
  }
}

// A set sign bit is a domain error for every exponent shown, including -0 and -infinity. Each case
// expects the message, the argument's hex words and the listed output. Positive zero and infinity
// are not errors.
TEST(Sqrt, NegativeArgumentsEndTheProcess) {
  struct Case {
    uint64_t exp_word;
    const char *out;
  };
  const Case cases[] = {
      {kSign | (kBias - 1), "bffffffffffffffe\n"}, {kSign, "8000000000000000\n"}, {kSign | kInf, "ffffffffffffffff\n"}};
  for (const Case &c : cases) {
    const Words x = num(2, c.exp_word, {5});
    EXPECT_TRUE(lumval::domain_checks::sqrt_domain_error(x.data()));
    expect_domain_error(
        [&] {
          Words r(3, 0x11);
          sqrt_of(r, x, 2);
        },
        "sqrt : domain error\n", hex(x), c.out);
  }
  EXPECT_FALSE(lumval::domain_checks::sqrt_domain_error(num(2, 0).data()));
  EXPECT_FALSE(lumval::domain_checks::sqrt_domain_error(num(2, kInf).data()));
}

}  // namespace
