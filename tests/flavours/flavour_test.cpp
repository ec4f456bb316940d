// The behaviours on which the three flavours differ, each checked in the
// flavour of this build (the Linux, macOS and Windows builds all run this
// program; a case that only one flavour has is skipped in the others).
#include "kernels/settings/flavour.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

#include "lumval.h"
#include "tests/support/words.h"

using namespace lvtest;
using lumval::flavour_linux;
using lumval::flavour_macos;
using lumval::flavour_windows;

namespace {

constexpr uint64_t kMark = 0xA5A5A5A5A5A5A5A5ull;

// Outside the arithmetic core the Windows flavour reads integers and the
// precision as their low 32 bits: a count with high bits set.
constexpr int64_t high(int64_t v) { return v + (int64_t{0x5A5A} << 32); }

TEST(Flavour, LtolvReadsThirtyTwoBitsOnWindows) {
  struct Case {
    int64_t v;
    uint64_t word0, word1;  // Linux and macOS
    uint64_t win0, win1;    // Windows
  };
  const Case cases[] = {
      {1, 0x3FFFFFFFFFFFFFFF, 0, 0x3FFFFFFFFFFFFFFF, 0},
      {5, 0x4000000000000001, 0x4000000000000000, 0x4000000000000001, 0x4000000000000000},
      {int64_t{1} << 31, 0x400000000000001E, 0, 0xC00000000000001E, 0},
      {INT64_MAX, 0x400000000000003D, 0xFFFFFFFFFFFFFFFC, 0xBFFFFFFFFFFFFFFF, 0},
      {INT64_MIN, 0xC00000000000003E, 0, 0, 0},  // low half 0: +0
      {-(int64_t{1} << 31), 0xC00000000000001E, 0, 0xC00000000000001E, 0},
      {high(-3), 0x400000000000002D, 0x6967FFFFFFF40000, 0xC000000000000000, 0x8000000000000000},
  };
  for (const Case &c : cases) {
    Words r(4, kMark);
    morvel_float_ltolv(r.data(), c.v, 3);
    const uint64_t w0 = flavour_windows ? c.win0 : c.word0, w1 = flavour_windows ? c.win1 : c.word1;
    EXPECT_EQ(r, (Words{w0, w1, 0, 0})) << "v=" << c.v;
  }
}

// The routines outside the arithmetic core with a precision whose high half
// is set: the Windows flavour reads its low half, and computes exactly what
// it computes for that.
TEST(Flavour, OuterPrecisionIsReadByItsLowHalfOnWindows) {
  if (!flavour_windows) GTEST_SKIP() << "64-bit precisions in this flavour";
  const int64_t n = 3;
  Words x(n + 1), y(n + 1);
  morvel_float_atolv("2.75", x.data(), n);
  morvel_float_atolv("0.4", y.data(), n);
  using Call = std::function<uint64_t(uint64_t *, int64_t)>;
  std::vector<uint64_t> work(5 * n + 10), table(500 * (n + 2));
  const std::pair<const char *, Call> calls[] = {
      {"atolv",
       [](uint64_t *r, int64_t p) {
         morvel_float_atolv("-1.25e7", r, p);
         return uint64_t{0};
       }},
      {"ctolv",
       [](uint64_t *r, int64_t p) {
         morvel_float_ctolv("pi", r, p);
         return uint64_t{0};
       }},
      {"htolv",
       [](uint64_t *r, int64_t p) {
         morvel_float_htolv("4000000000000000:1234", r, p);
         return uint64_t{0};
       }},
      {"dtolv",
       [](uint64_t *r, int64_t p) {
         morvel_float_dtolv(-0.1, r, p);
         return uint64_t{0};
       }},
      {"etolv", [](uint64_t *r, int64_t p) { return static_cast<uint64_t>(morvel_float_etolv("(1+#pi)/3", r, p)); }},
      {"sqrt", [&](uint64_t *r, int64_t p) { return morvel_float_sqrt(r, x.data(), p, work.data()); }},
      {"exp", [&](uint64_t *r, int64_t p) { return morvel_float_exp(r, x.data(), p, work.data()); }},
      {"sin", [&](uint64_t *r, int64_t p) { return morvel_float_sin(r, x.data(), p, work.data()); }},
      {"cos", [&](uint64_t *r, int64_t p) { return morvel_float_cos(r, x.data(), p, work.data()); }},
      {"asin", [&](uint64_t *r, int64_t p) { return morvel_float_asin(r, y.data(), p, work.data()); }},
      {"log", [&](uint64_t *r, int64_t p) { return morvel_float_log(r, x.data(), p, work.data(), table.data()); }},
      {"atan", [&](uint64_t *r, int64_t p) { return morvel_float_atan(r, x.data(), p, work.data(), table.data()); }},
      {"pow",
       [&](uint64_t *r, int64_t p) { return morvel_float_pow(r, x.data(), y.data(), p, work.data(), table.data()); }},
      {"pow_long", [&](uint64_t *r, int64_t p) { return morvel_float_pow_long(r, x.data(), high(5), p, work.data()); }},
      {"floor",
       [&](uint64_t *r, int64_t p) {
         morvel_float_floor(r, x.data(), p, work.data());
         return uint64_t{0};
       }},
      {"fmod", [&](uint64_t *r, int64_t p) { return morvel_float_fmod(r, x.data(), y.data(), p, work.data()); }},
  };
  for (const auto &[name, call] : calls) {
    Words want(n + 2, kMark), got(n + 2, kMark);
    std::fill(table.begin(), table.end(), 0);
    const uint64_t gw = call(want.data(), n);
    std::fill(table.begin(), table.end(), 0);
    const uint64_t gg = call(got.data(), high(n));
    EXPECT_EQ(hex(got), hex(want)) << name;
    EXPECT_EQ(gg, gw) << name;
    EXPECT_EQ(got[n + 1], kMark) << name << " wrote beyond n+1 words";
  }
  // the integer exponent of pow_long: its low half, 5
  Words a(n + 1), b(n + 1);
  morvel_float_pow_long(a.data(), x.data(), high(5), n, work.data());
  morvel_float_pow_long(b.data(), x.data(), 5, n, work.data());
  EXPECT_EQ(a, b);
  // the term counts take m and e by their low halves
  EXPECT_EQ(morvel_taylor_tranc_exp(high(7), high(-3)), morvel_taylor_tranc_exp(7, -3));
}

// Every function that returns the guard word of its series: the Windows
// flavour returns its high 32 bits; the word itself is work word n+1.
TEST(Flavour, FunctionsReturnThirtyTwoGuardBitsOnWindows) {
  for (int64_t n : {2, 5, 9}) {
    Words x(n + 1), r(n + 1);
    morvel_float_atolv("0.7", x.data(), n);
    std::vector<uint64_t> work(2 * n + 4);
    for (auto f : {morvel_float_sin, morvel_float_cos, morvel_float_exp}) {
      const uint64_t g = f(r.data(), x.data(), n, work.data());
      const uint64_t word = work[static_cast<size_t>(n + 1)];
      EXPECT_EQ(g, flavour_windows ? word >> 32 : word) << "n=" << n;
      EXPECT_NE(word >> 32, 0u) << "a guard word with high bits, n=" << n;
    }
  }
}

// Division of special operands: b zero, a zero, a infinite, b infinite on
// Linux; b zero, b infinite, a zero, a infinite on macOS and Windows. Only
// infinity/infinity differs.
TEST(Flavour, DivisionOrderOfTheSpecialTests) {
  const int64_t n = 2;
  const uint64_t zero = 0, inf = kInf, one = kBias;
  struct Case {
    uint64_t a, b, linux_word, other_word;
  };
  const Case cases[] = {
      {inf, inf, kInf, 0},  // the difference
      {zero, zero, kInf, kInf}, {zero, inf, 0, 0},      {inf, zero, kInf, kInf}, {one, zero, kInf, kInf},
      {zero, one, 0, 0},        {inf, one, kInf, kInf}, {one, inf, 0, 0},
  };
  for (const Case &c : cases) {
    for (uint64_t sa : {uint64_t{0}, kSign}) {
      for (uint64_t sb : {uint64_t{0}, kSign}) {
        Words a = num(n, c.a | sa, {7}), b = num(n, c.b | sb, {9});
        Words r(n + 1, kMark);
        EXPECT_EQ(morvel_float_div(r.data(), a.data(), b.data(), n), 0u);
        const uint64_t word = (flavour_linux ? c.linux_word : c.other_word) | (sa ^ sb);
        EXPECT_EQ(r, (Words{word, kMark, kMark})) << hex(a) << " / " << hex(b);
      }
    }
  }
}

// Special operands of the products: which routine tests infinities.
TEST(Flavour, ProductSpecialOperands) {
  const int64_t n = 2;
  const Words inf = num(n, kInf, {5}), zero = num(n, 0), half = num(n, kBias - 1);
  using Product = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);
  const bool h_tests_inf = !flavour_macos, k_tests_inf = flavour_linux;
  const struct {
    const char *name;
    Product f;
    bool tests_inf;
  } products[] = {{"mul", morvel_float_mul, true},
                  {"mul_h", morvel_float_mul_h, h_tests_inf},
                  {"mul_k", morvel_float_mul_k, k_tests_inf}};
  for (const auto &p : products) {
    Words r(n + 1, kMark);
    p.f(r.data(), inf.data(), zero.data(), n);
    // infinity x 0: an infinity where infinities are tested first, else the
    // zero test gives a zero
    EXPECT_EQ(r[0], p.tests_inf ? kInf : 0u) << p.name;
    Words s(n + 1, kMark);
    p.f(s.data(), inf.data(), half.data(), n);
    if (p.tests_inf) {
      EXPECT_EQ(s, (Words{kInf, kMark, kMark})) << p.name;
    } else {
      // the exponent field of infinity taken as an ordinary exponent
      EXPECT_NE(s[0], kInf) << p.name;
      EXPECT_EQ(s[0] & kSign, 0u) << p.name;
      EXPECT_GT(s[0], kBias) << p.name;
    }
  }
}

// Above 719 words the Windows flavour keeps the high-half products, for
// numbers and for fixed-point arrays; the others switch to the exact ones.
TEST(Flavour, ProductKernelAboveSevenHundredNineteenWords) {
  Rng rng(719);
  for (int64_t n : {719, 720, 800}) {
    const Words a = random_number(rng, n), b = random_number(rng, n);
    Words r(n + 1), h(n + 1), k(n + 1);
    const uint64_t g = morvel_float_mul(r.data(), a.data(), b.data(), n);
    const uint64_t gh = morvel_float_mul_h(h.data(), a.data(), b.data(), n);
    const uint64_t gk = morvel_float_mul_k(k.data(), a.data(), b.data(), n);
    const bool high_half = n <= 719 || flavour_windows;
    EXPECT_EQ(r, high_half ? h : k) << "n=" << n;
    EXPECT_EQ(g, high_half ? gh : gk) << "n=" << n;

    Words x(n), y(n);
    random_mantissa(rng, x.data(), n);
    random_mantissa(rng, y.data(), n);
    Words c(n), ch(n), ck(n);
    morvel_array_mul(c.data(), x.data(), y.data(), n);
    morvel_array_mul_h(ch.data(), x.data(), y.data(), n);
    morvel_array_mul_k(ck.data(), x.data(), y.data(), n);
    EXPECT_EQ(c, high_half ? ch : ck) << "array n=" << n;
  }
}

// morvel_array_idiv: the Windows flavour finds the first nonzero word
// itself; the others start at the caller's counter.
TEST(Flavour, ArrayDivisionFirstNonzeroWord) {
  const int64_t n = 4;
  const Words a = {0, 0, 5, 7};
  Words exact(n);
  int64_t counter = 2;
  morvel_array_idiv(exact.data(), a.data(), 3, n, &counter);

  // A counter past the first nonzero word: only the Windows flavour still
  // divides the whole dividend.
  Words q(n, kMark);
  int64_t late = 3;
  morvel_array_idiv(q.data(), a.data(), 3, n, &late);
  if (flavour_windows) {
    EXPECT_EQ(q, exact);
  } else {
    EXPECT_NE(q, exact);
  }

  // An all-zero dividend: the Windows flavour takes its last word as the
  // first nonzero one and advances the counter by one per call.
  const Words zeros(n, 0);
  int64_t at_end = n;
  for (int call = 0; call < 3; ++call) {
    Words z(n, kMark);
    morvel_array_idiv(z.data(), zeros.data(), 3, n, &at_end);
    EXPECT_EQ(z, Words(n, 0));
  }
  EXPECT_EQ(at_end, flavour_windows ? n + 3 : n);
}

// rand: the word layout from three draws, and the draws' width. On Windows
// the C library's generator yields 15 bits (RAND_MAX 32767), so only bits 2
// to 16 and 33 to 47 of a word can be set.
TEST(Flavour, RandomWordsFromTheDrawsOfThisPlatform) {
  const uint64_t draw_mask = flavour_windows ? 0x7FFF : 0x7FFFFFFF;
  uint64_t seen = 0;
  for (unsigned seed : {1u, 2u, 77u}) {
    const int64_t n = 40;
    std::srand(seed);
    Words want(n + 1);
    want[0] = kBias;
    for (int64_t i = 1; i <= n; ++i) {
      const uint64_t a = static_cast<uint64_t>(std::rand()) & draw_mask;
      const uint64_t b = static_cast<uint64_t>(std::rand()) & draw_mask;
      const uint64_t c = static_cast<uint64_t>(std::rand()) & draw_mask;
      want[static_cast<size_t>(i)] = (a << 33) | (b << 2) | (c >> 29);
    }
    std::srand(seed);
    Words r(n + 1, kMark);
    morvel_float_rand(r.data(), flavour_windows ? high(n) : n);
    EXPECT_EQ(r, want);
    for (int64_t i = 1; i <= n; ++i) seen |= r[static_cast<size_t>(i)];
  }
  EXPECT_EQ(seen, flavour_windows ? 0x0000FFFE0001FFFCull : ~uint64_t{0});
}

// The flavour of a build made for a platform agrees with the platform: its
// 32-bit integers are the platform's long, its draws the platform's rand().
TEST(Flavour, AgreesWithThePlatform) {
#if defined(_WIN32)
  EXPECT_TRUE(flavour_windows);
  EXPECT_EQ(sizeof(long), 4u);
  EXPECT_EQ(RAND_MAX, 32767);
  // a count passed the Windows way, as a long, and the same count with high
  // bits set give the same number
  const long n = 3;
  Words a(5, kMark), b(5, kMark);
  morvel_float_dtolv(2.5, a.data(), n);
  morvel_float_dtolv(2.5, b.data(), high(n));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[4], kMark);
#else
  EXPECT_EQ(sizeof(long), 8u);
  EXPECT_EQ(RAND_MAX, 2147483647);
#endif
}

}  // namespace
