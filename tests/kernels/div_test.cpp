// Division of two numbers.
#include <gmp.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "kernels/float_div.h"
#include "kernels/settings/flavour.h"
#include "kernels/words/primitives.h"
#include "lumval.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kOne = 0x3FFFFFFFFFFFFFFFull;
constexpr uint64_t kTop = 0x7FFFFFFFFFFFFFFEull;  // largest finite exponent field
constexpr uint64_t kHalfWord = 0x8000000000000000ull;
constexpr uint64_t kOnes = ~0ull;
constexpr uint64_t k5 = 0x5555555555555555ull;

struct Worked {
  Words a, b;
  Words c;  // expected; for a special result only c[0] is compared
  uint64_t g;
  bool special;
};

TEST(FloatDiv, WorkedValues) {
  const Worked cases[] = {
      {num(2, kOne), num(2, kOne), num(2, kOne), 0, false},
      {num(5, kOne), num(5, kOne), num(5, kOne), 0, false},
      {num(3, kOne, {5, 6, 7}), num(3, kSign | kOne, {5, 6, 7}), num(3, kSign | kOne), 0, false},  // a / -a
      {num(2, 0x4000000000000000ull, {kHalfWord}), num(2, 0x4000000000000000ull), num(2, kOne, {kHalfWord}),
       0x200000000ull, false},  // 3/2
      {num(2, kOne), num(2, 0x4000000000000000ull, {kHalfWord}), num(2, 0x3FFFFFFFFFFFFFFDull, {k5, k5}),
       0x5555555755555554ull, false},  // 1/3
      {num(2, 0x4000000000000000ull), num(2, 0x4000000000000000ull, {kHalfWord}),
       num(2, 0x3FFFFFFFFFFFFFFEull, {k5, k5}), 0x5555555755555554ull, false},  // 2/3
      {num(2, kOne), num(2, kOne, {kOnes, kOnes}), num(2, 0x3FFFFFFFFFFFFFFEull), 0x8000000200000000ull,
       false},  // 1 / (2 - 2^-128)
      // exponent limits: ea - eb = bias with A > B is the largest exponent; one more overflows
      {num(2, kTop, {kHalfWord}), num(2, kOne), num(2, kTop, {kHalfWord}), 0x200000000ull, false},
      {num(2, kTop, {kHalfWord}), num(2, kOne - 1), num(2, kInf, {kHalfWord}), 0, false},
      {num(2, kTop), num(2, kOne - 1, {kHalfWord}), num(2, kTop, {k5, k5}), 0x5555555755555554ull,
       false},                                                   // A < B: one exponent lower, finite
      {num(2, kTop), num(2, kOne - 1), num(2, kInf), 0, false},  // A = B overflows too
      // ea - eb = 1 - bias: exponent 1 when A >= B, a zero with guard 1 when A < B
      {num(2, 1, {kHalfWord}), num(2, kOne), num(2, 1, {kHalfWord}), 0x200000000ull, false},
      {num(2, 1), num(2, kOne), num(2, 1), 0, false},
      {num(2, kSign | 1), num(2, kOne, {kHalfWord}), num(2, kSign, {k5, k5}), 1, false},
      // special operands: only the exponent word is written, guard 0
      {num(2, kOne), num(2, 0), num(2, kInf), 0, true},              // 1 / +0
      {num(2, kOne), num(2, kSign), num(2, kSign | kInf), 0, true},  // 1 / -0
      {num(2, 0), num(2, kSign), num(2, kSign | kInf), 0, true},     // 0 / -0
      {num(2, kSign), num(2, kOne), num(2, kSign), 0, true},         // -0 / 1
      {num(2, 0), num(2, kSign | kInf), num(2, kSign), 0, true},     // 0 / -infinity
      {num(2, kInf), num(2, kSign | kOne), num(2, kSign | kInf), 0, true},
      {num(2, kOne), num(2, kInf), num(2, 0), 0, true},
      // infinity / infinity: an infinity on Linux, a zero in the other flavours
      {num(2, kSign | kInf), num(2, kInf), num(2, lumval::flavour_linux ? kSign | kInf : kSign), 0, true},
  };
  on_each_cpu_path([&] {
    for (const Worked &t : cases) {
      const int64_t n = static_cast<int64_t>(t.a.size()) - 1;
      Words c(t.a.size(), 0xDEADull);
      const uint64_t g = morvel_float_div(c.data(), t.a.data(), t.b.data(), n);
      EXPECT_EQ(g, t.g) << hex(t.a) << " / " << hex(t.b);
      if (t.special) {
        EXPECT_EQ(c[0], t.c[0]) << hex(t.a) << " / " << hex(t.b);
        for (int64_t i = 1; i <= n; ++i) EXPECT_EQ(c[i], 0xDEADull) << "mantissa written";
      } else {
        EXPECT_EQ(c, t.c) << hex(t.a) << " / " << hex(t.b);
      }
      // the result may share the storage of either operand, or both
      Words x = t.a;
      EXPECT_EQ(morvel_float_div(x.data(), x.data(), t.b.data(), n), g);
      if (!t.special) {
        EXPECT_EQ(x, t.c) << "c = a";
      }
      x = t.b;
      EXPECT_EQ(morvel_float_div(x.data(), t.a.data(), x.data(), n), g);
      if (!t.special) {
        EXPECT_EQ(x, t.c) << "c = b";
      }
    }
    Words x = num(3, kOne, {1, 2, 3});
    EXPECT_EQ(morvel_float_div(x.data(), x.data(), x.data(), 3), 0u);
    EXPECT_EQ(x, num(3, kOne));
  });
}

// Shortening the divisor lets a quotient digit reach 2^64; its carry belongs
// in the words above.
TEST(FloatDiv, DigitCarryIntoTheWordsAbove) {
  struct Case {
    Words a, b, truncated;
    uint64_t g;
    Words nearest;
  } cases[] = {
      {{kOne, 0x7FFFFFFFFFFFFFFFull, 1},
       {kOne, kHalfWord, kHalfWord},
       {0x3FFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFEull, 2},  // one unit above the exact truncation ...FE:1
       0x200000000ull,
       {0x3FFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFEull, 2}},
      {{kOne, 0x8000000000000001ull, 1, kHalfWord},
       {kOne, 0x8000000000000001ull, 0x8000000000000001ull, kHalfWord},
       {0x3FFFFFFFFFFFFFFEull, kOnes, 0x5555555555555556ull, 0},
       0x200000000ull,
       {0x3FFFFFFFFFFFFFFEull, kOnes, 0x5555555555555556ull, 0}},
  };
  on_each_cpu_path([&] {
    for (const Case &t : cases) {
      const int64_t n = static_cast<int64_t>(t.a.size()) - 1;
      Words c(t.a.size());
      const uint64_t g = morvel_float_div(c.data(), t.a.data(), t.b.data(), n);
      EXPECT_EQ(c, t.truncated) << hex(t.a) << " / " << hex(t.b);
      EXPECT_EQ(g, t.g);
      morvel_float_round_near(c.data(), g, n);
      EXPECT_EQ(c, t.nearest);
    }
  });
}

// ---- against MPFR -----------------------------------------------------------

// Checks c and g against the exact quotient of finite nonzero a and b whose
// quotient stays inside the exponent range:
// - c is the exact truncation or one unit above it, never below;
// - c + g * 2^-64 units is an upper bound of the exact quotient and lies
//   within 2^33 - 2 .. 2^33 + 2n units of 2^-64 units above it;
// - equal mantissas give an exact power of two with guard 0;
// - with the reserved guard word, the exact quotient is above c by at most 2 units.
void check_quotient(const Words &a, const Words &b, int64_t n) {
  const std::string what = hex(a) + " / " + hex(b);
  Words c(a.size());
  const uint64_t g = morvel_float_div(c.data(), a.data(), b.data(), n);
  const mpfr_prec_t prec = bits(n) + 256;
  Mp x(bits(n)), y(bits(n)), q(prec), cv(bits(n)), diff(prec + 64);
  to_mpfr(x, a.data(), n);
  to_mpfr(y, b.data(), n);
  const bool inexact = mpfr_div(q, x, y, MPFR_RNDZ) != 0;
  Cut t = cut(q, n);
  t.sticky = t.sticky || inexact;

  // c against the exact truncation t.c
  ASSERT_EQ(c[0] & kSign, t.c[0] & kSign) << what;
  if (c[0] == t.c[0]) {
    Words d(n + 1);
    uint64_t borrow = 0;  // c - t over the mantissa words
    for (int64_t i = n; i >= 1; --i) {
      const unsigned __int128 s = static_cast<unsigned __int128>(c[i]) - t.c[i] - borrow;
      d[i] = static_cast<uint64_t>(s);
      borrow = static_cast<uint64_t>(s >> 64) & 1;
    }
    ASSERT_EQ(borrow, 0u) << "below the exact truncation: " << what << " c=" << hex(c) << " t=" << hex(t.c);
    for (int64_t i = 1; i < n; ++i) ASSERT_EQ(d[i], 0u) << "too far above: " << what;
    ASSERT_LE(d[n], 1u) << "too far above: " << what;
  } else {
    // one unit above a truncation 1.11...1 reaches the next binade
    ASSERT_EQ(c[0], t.c[0] + 1) << what << " c=" << hex(c) << " t=" << hex(t.c);
    for (int64_t i = 1; i <= n; ++i) ASSERT_EQ(c[i], 0u) << what;
    for (int64_t i = 1; i <= n; ++i) ASSERT_EQ(t.c[i], kOnes) << what;
  }

  // (|c| + g * 2^-64 units - |exact|) in units of 2^-64 units
  to_mpfr(cv, c.data(), n);
  mpfr_abs(cv, cv, MPFR_RNDN);
  mpfr_abs(q, q, MPFR_RNDN);
  mpfr_sub(diff, cv, q, MPFR_RNDN);  // exact at this precision
  const long unit_exp = static_cast<long>((c[0] & kInf) - kBias) - 64 * n - 64;
  mpfr_mul_2si(diff, diff, -unit_exp, MPFR_RNDN);
  if (g == kOnes) {
    // exact - c in (0, 2] units
    ASSERT_LT(mpfr_cmp_d(diff, 0.0), 0) << what;
    ASSERT_GE(mpfr_cmp_d(diff, -2 * 18446744073709551616.0), 0) << what;
    return;
  }
  if (std::equal(a.begin() + 1, a.end(), b.begin() + 1)) {  // a power of two, exact
    ASSERT_EQ(g, 0u) << what;
    ASSERT_TRUE(mpfr_zero_p(diff)) << what;
    return;
  }
  mpfr_add_ui(diff, diff, g, MPFR_RNDN);
  const double lo = 8589934592.0 - 2, hi = 8589934592.0 + 2.0 * static_cast<double>(n);
  ASSERT_GE(mpfr_cmp_d(diff, lo), 0) << mpfr_get_d(diff, MPFR_RNDN) << " guard too low: " << what << " g=" << std::hex
                                     << g;
  ASSERT_LE(mpfr_cmp_d(diff, hi), 0) << mpfr_get_d(diff, MPFR_RNDN) << " guard too high: " << what << " g=" << std::hex
                                     << g;
  // the upper bound holds strictly beyond the MPFR truncation error
  if (inexact) {
    ASSERT_GT(mpfr_cmp_d(diff, 0.0), 0) << what;
  }
}

const int64_t kPrecisions[] = {2, 3, 4, 5, 17, 64, 300, 1022};

Words structured_number(Rng &rng, int64_t n) {
  static constexpr uint64_t kWords[] = {0, 1, kOnes, kHalfWord, kHalfWord - 1, kHalfWord + 1, k5, k5 << 1};
  Words w(n + 1);
  w[0] = kBias - 4 + rng() % 9 + ((rng() & 1) ? kSign : 0);
  for (int64_t i = 1; i <= n; ++i) w[i] = kWords[rng() % 8];
  return w;
}

TEST(FloatDiv, WithinOneUnitOfTheExactQuotientAndGuardBounds) {
  on_each_cpu_path([] {
    Rng rng(61);
    for (int64_t n : kPrecisions) {
      const int reps = n <= 5 ? 3000 : n <= 17 ? 800 : n <= 64 ? 80 : n <= 300 ? 8 : 3;
      for (int rep = 0; rep < reps; ++rep) {
        Words a, b;
        switch (rep % 4) {
          case 0:  // random
            a = random_number(rng, n, -8, 8);
            b = random_number(rng, n, -8, 8);
            break;
          case 1:  // structured words
            a = structured_number(rng, n);
            b = structured_number(rng, n);
            break;
          case 2:  // quotients next to 1: a differs from b in its last words
            b = rep % 8 == 2 ? structured_number(rng, n) : random_number(rng, n);
            a = b;
            a[n] += rng() % 5 - 2;
            if (rng() & 1) a[n - 1] ^= 1;
            break;
          default:  // structured divisor, random dividend
            a = random_number(rng, n, -8, 8);
            b = structured_number(rng, n);
            break;
        }
        check_quotient(a, b, n);
        if (HasFatalFailure()) return;
      }
    }
  });
}

// One mantissa word is the smallest precision of the division.
TEST(FloatDiv, SingleWord) {
  on_each_cpu_path([] {
    Rng rng(62);
    for (int rep = 0; rep < 4000; ++rep) {
      const Words a = rep & 1 ? structured_number(rng, 1) : random_number(rng, 1, -8, 8);
      const Words b = rep & 2 ? structured_number(rng, 1) : random_number(rng, 1, -8, 8);
      check_quotient(a, b, 1);
      if (HasFatalFailure()) return;
    }
  });
}

// Every set of word primitives gives the words and guard of the reference
// set, at every length class of the rows (their unrolled body takes 32 words
// a pass), on random operands and on ones whose rows carry far: all-ones
// divisors (the reciprocal estimate at every digit), quotients just above and
// just below 1 (digits near 0, digits of 2^64 - 1 that may reach 2^64 once the
// divisor shortens and carry into the words above).
TEST(FloatDiv, CpuPathsAgree) {
  Rng rng(73);
  const auto agree = [](const Words &a, const Words &b, int64_t n, int kind) {
    Words want(a.size());
    lumval::force_cpu_path(lumval::CpuPath::reference);
    const uint64_t gw = morvel_float_div(want.data(), a.data(), b.data(), n);
    on_each_cpu_path([&] {
      Words c(a.size());
      const uint64_t g = morvel_float_div(c.data(), a.data(), b.data(), n);
      ASSERT_EQ(c, want) << "n=" << n << " kind=" << kind << " " << hex(a) << " / " << hex(b);
      ASSERT_EQ(g, gw) << "n=" << n << " kind=" << kind;
    });
  };
  for (int64_t n : {2, 3, 4, 5, 8, 16, 33, 100, 719, 720, 1022}) {
    for (int kind = 0; kind < 5; ++kind) {
      for (int rep = 0; rep < (n < 20 ? 60 : n < 200 ? 6 : 1); ++rep) {
        Words a = random_number(rng, n), b = random_number(rng, n);
        switch (kind) {
          case 1:  // structured words
            a = structured_number(rng, n);
            b = structured_number(rng, n);
            break;
          case 2:  // b = 2 - 2^-64n: all ones
            std::fill(b.begin() + 1, b.end(), kOnes);
            if (rng() & 1) std::fill(a.begin() + 1, a.end(), kOnes - (rng() & 1));
            break;
          case 3:  // a = b (1 + tiny)
          case 4:  // a = b (1 - tiny)
            b[n] |= 8;
            a = b;
            a[0] += rng() % 3 - 1;
            a[n] += kind == 3 ? 1 + rng() % 4 : -(1 + rng() % 4);
            break;
          default:
            break;
        }
        agree(a, b, n, kind);
        if (HasFatalFailure()) return;
      }
    }
  }
  // a is b with its word d one lower: near the end of these divisions a digit
  // reaches 2^64 and carries into the words above. b's words in a code:
  // 0 = 2^63, 1 = 2^63 + 1, 2 = all ones, 3 = 0, 4 = 1, 5 = 2^63 - 1.
  const struct {
    int64_t d;
    const char *b;
  } carries[] = {
      {15, "4225455343104351"},
      {27, "322105223210505513253323003235303"},
      {96, "3221121420333332425545454415011040204251511504452125220120012135311435252123454024445102255304434131"},
  };
  for (const auto &t : carries) {
    const uint64_t code[] = {kHalfWord, kHalfWord + 1, kOnes, 0, 1, kHalfWord - 1};
    const int64_t n = static_cast<int64_t>(std::strlen(t.b));
    Words b(n + 1, kOne);
    for (int64_t i = 1; i <= n; ++i) b[i] = code[t.b[i - 1] - '0'];
    Words a = b;
    a[t.d] -= 1;
    agree(a, b, n, 5);
    if (HasFatalFailure()) return;
  }
}

// From kDivBlockWords words on the quotient words are found in blocks from a
// window of the residual, most of the multiply-and-subtract deferred into
// exact products; every word and the guard word stay those of the
// word-by-word loop. Compared on each word set, at the threshold and the
// first size where a block fits (blocks forced there), on operands whose
// windows mislead: residuals that vanish (exact quotients, where the
// uncertain word's fallback runs), quotients next to 1, all-ones words, the
// reciprocal estimate, and digits that reach 2^64.
TEST(FloatDiv, BlocksGiveTheWordLoopsBits) {
  using lumval::detail::float_div_blocked_from;
  using lumval::detail::kDivBlockDigits;
  using lumval::detail::kDivBlockWords;
  using lumval::detail::kDivGuardWords;
  using lumval::detail::kDivLastBlockDigits;
  // the first size where a block of k words fits
  const auto first_block = [](int64_t k) { return 3 * k + kDivGuardWords - 1; };
  Rng rng(79);
  struct Size {
    int64_t n, blocks_from;
  };
  std::vector<Size> sizes = {{first_block(kDivLastBlockDigits) - 1, 1},
                             {first_block(kDivLastBlockDigits), 1},
                             {first_block(kDivLastBlockDigits) + 1, 1},
                             {first_block(kDivBlockDigits), 1},
                             {kDivBlockWords - 1, kDivBlockWords},
                             {kDivBlockWords, kDivBlockWords},
                             {kDivBlockWords + 1, kDivBlockWords},
                             {719, kDivBlockWords},
                             {720, kDivBlockWords},
                             {1022, kDivBlockWords},
                             {1023, kDivBlockWords}};
  for (int r = 0; r < 3; ++r) {
    sizes.push_back({kDivBlockWords + static_cast<int64_t>(rng() % (2049 - kDivBlockWords)), kDivBlockWords});
  }
  int64_t uncertain_exact = 0;
  for (const Size &z : sizes) {
    const int64_t n = z.n;
    for (int kind = 0; kind < 8; ++kind) {
      Words a = random_number(rng, n), b = random_number(rng, n);
      const int64_t w = 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(n));  // a word somewhere
      switch (kind) {
        case 1:  // all-ones divisor, dividend all ones or nearly
          std::fill(b.begin() + 1, b.end(), kOnes);
          std::fill(a.begin() + 1, a.end(), kOnes);
          a[w] -= 1 + rng() % 2;
          break;
        case 2:  // a = b plus or minus a few units: quotients next to 1
        case 3:
          a = b;
          a[n] += kind == 2 ? 1 + rng() % 4 : -(1 + rng() % 4);
          break;
        case 4:  // dividend just above or below the divisor in a word somewhere
          a = b;
          a[w] += rng() & 1 ? 1 : -1;
          break;
        case 5:  // the top 127 bits of the divisor all ones: the reciprocal estimate
          b[1] = kOnes;
          b[2] = kOnes - (rng() & 1);
          break;
        case 6:    // exact quotients: a = b * q truncated, q ending in zero words
        case 7: {  // and one unit above it: the residual vanishes but for a few units
          Words q = random_number(rng, n, 0, 0);
          std::fill(q.begin() + 1 + w, q.end(), 0);
          morvel_float_mul_k(a.data(), b.data(), q.data(), n);
          if (kind == 7) {
            for (int64_t i = n; i >= 1 && ++a[i] == 0; --i) {
            }
          }
          break;
        }
        default:
          break;
      }
      Words want(a.size()), c(a.size());
      on_each_cpu_path([&] {
        const uint64_t gw = float_div_blocked_from(want.data(), a.data(), b.data(), n, INT64_MAX, nullptr);
        int64_t uncertain = 0;
        const uint64_t g = float_div_blocked_from(c.data(), a.data(), b.data(), n, z.blocks_from, &uncertain);
        ASSERT_EQ(c, want) << "n=" << n << " kind=" << kind;
        ASSERT_EQ(g, gw) << "n=" << n << " kind=" << kind;
        if (z.blocks_from == kDivBlockWords) {  // the public entry takes blocks from there
          ASSERT_EQ(morvel_float_div(c.data(), a.data(), b.data(), n), gw);
          ASSERT_EQ(c, want) << "n=" << n << " kind=" << kind;
        }
        if (kind >= 6) uncertain_exact += uncertain;
      });
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(uncertain_exact, 0) << "no word of a vanishing residual took the fallback";
}

// Words near 2^63 and 2^64 at the top of the divisor push the reciprocal
// estimate to its limits (b1 >= 2^64 - 2 takes the fixed reciprocal 2^63).
TEST(FloatDiv, ReciprocalEdges) {
  Rng rng(67);
  for (int64_t n : {2, 3, 5}) {
    for (uint64_t b1 : {uint64_t{0}, uint64_t{1}, kHalfWord - 1, kHalfWord, kOnes - 2, kOnes - 1, kOnes}) {
      for (int rep = 0; rep < 40; ++rep) {
        Words b = rep & 1 ? structured_number(rng, n) : random_number(rng, n);
        b[1] = b1;
        Words a = rep & 2 ? structured_number(rng, n) : random_number(rng, n);
        if (rep % 5 == 0) a[1] = b1;
        check_quotient(a, b, n);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The quotient estimates rest on the two-word reciprocal and the 3-by-2
// division; checked against GMP on edge and random divisors.
TEST(FloatDiv, PairReciprocalAndThreeByTwoDivision) {
  using lumval::words::div_3by2;
  using lumval::words::make_pair_divisor;
  Rng rng(71);
  mpz_t d, u, t, want;
  mpz_inits(d, u, t, want, nullptr);
  auto set_words = [](mpz_t z, std::initializer_list<uint64_t> words) {  // most significant first
    mpz_set_ui(z, 0);
    for (uint64_t w : words) {
      mpz_mul_2exp(z, z, 64);
      mpz_add_ui(z, z, w);  // unsigned long is 64 bits here
    }
  };
  const uint64_t edges[] = {kHalfWord, kHalfWord + 1, kOnes - 1, kOnes};
  for (int rep = 0; rep < 4000; ++rep) {
    const uint64_t d1 = rep < 16 ? edges[rep / 4] : kHalfWord | rng();
    const uint64_t d0 = rep < 16 ? (rep % 4 == 0 ? 0 : rep % 4 == 1 ? 1 : rep % 4 == 2 ? kOnes - 1 : kOnes - 2) : rng();
    const auto pd = make_pair_divisor<lumval::words::X86>(d1, d0);
    set_words(d, {d1, d0});
    mpz_set_ui(t, 1);
    mpz_mul_2exp(t, t, 192);
    mpz_sub_ui(t, t, 1);
    mpz_fdiv_q(want, t, d);
    set_words(t, {1, 0});
    mpz_sub(want, want, t);
    ASSERT_EQ(mpz_get_ui(want), pd.v) << std::hex << d1 << " " << d0;
    ASSERT_EQ(mpz_sizeinbase(want, 2) <= 64, true);
    for (int j = 0; j < 8; ++j) {
      uint64_t u2 = j % 2 ? rng() % d1 : d1 - rng() % 2, u1 = rng(), u0 = rng();
      if (j == 1) u2 = d1 - 1, u1 = kOnes, u0 = kOnes;
      if (j == 2 && d0 > 0) u2 = d1, u1 = d0 - 1;
      if (u2 == d1 && u1 >= d0) u2 = d1 - 1;
      set_words(u, {u2, u1, u0});
      mpz_fdiv_q(want, u, d);
      ASSERT_EQ(div_3by2(u2, u1, u0, pd), mpz_get_ui(want)) << std::hex << u2 << " " << u1 << " " << u0;
    }
  }
  mpz_clears(d, u, t, want, nullptr);
}

}  // namespace
