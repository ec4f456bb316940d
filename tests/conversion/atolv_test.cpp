// Decimal text into numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lumval.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kJunk = 0xDEADBEEFDEADBEEFull;
constexpr uint64_t kOnes = ~0ull;

// Reads text at precision n into junk and checks that exactly words 0..n
// were written.
Words read(const std::string &text, int64_t n) {
  Words d(static_cast<size_t>(n + 2), kJunk);
  morvel_float_atolv(text.c_str(), d.data(), n);
  EXPECT_EQ(d.back(), kJunk) << "wrote past word n for '" << text.substr(0, 60) << "'";
  d.pop_back();
  return d;
}

TEST(Atolv, TextsWithoutNonzeroDigitGivePlusZero) {
  for (const char *text : {"", "+", "-", ".", "e5", "abc", "0", "000", "0.000", "-0", "-0.0e7", " \t ", "-.e9",
                           "+0e99999999999999999999", "- 0", "0e-5"}) {
    for (int64_t n : {0, 1, 3}) EXPECT_EQ(read(text, n), num(n, 0)) << "'" << text << "' n=" << n;
  }
}

TEST(Atolv, SameWordsAsTheLiteralItStartsWith) {
  struct Case {
    const char *text, *same_as;
  } cases[] = {
      {" \t- \t12.5", "-12.5"},
      {"12.5xyz", "12.5"},
      {"1.2.3", "1.2"},
      {"1e5x", "1e5"},
      {"1e", "1"},
      {"1e+", "1"},
      {"1e-", "1"},
      {"1E3", "1000"},
      {"0.00123", "1.23e-3"},
      {"5.", "5"},
      {".5", "0.5"},
      {"+7", "7"},
      {"000123.4", "1234e-1"},
      {"1e+05", "1e5"},
      {"10e-1", "1"},
      {"0.1e1", "1"},
      {"1e0000000000000000000000000005", "1e5"},
      {"-2.5E-0", "-2.5"},
      {"12 3", "12"},
      {"7e1.5", "70"},
      {"3\n", "3"},
      {"31415926535897932384626433832795e-31", "3.1415926535897932384626433832795"},
  };
  for (int64_t n : {1, 4}) {
    for (const Case &c : cases) EXPECT_EQ(read(c.text, n), read(c.same_as, n)) << "'" << c.text << "' n=" << n;
  }
}

TEST(Atolv, ExactWhenTheDecimalExponentIsZero) {
  struct Case {
    const char *text;
    uint64_t exp_word, w1;
    uint64_t exp_word_n0;  // at n = 0 the bit below the leading one rounds
  } cases[] = {
      {"1", kBias, 0, kBias},
      {"2", kBias + 1, 0, kBias + 1},
      {"4", kBias + 2, 0, kBias + 2},
      {"8", kBias + 3, 0, kBias + 3},
      {"3", kBias + 1, 0x8000000000000000ull, kBias + 2},
      {"-9", kSign | (kBias + 3), 0x2000000000000000ull, kSign | (kBias + 3)},
      {"  +6", kBias + 2, 0x8000000000000000ull, kBias + 3},
      {"7", kBias + 2, 0xC000000000000000ull, kBias + 3},
  };
  for (const Case &c : cases) {
    for (int64_t n : {1, 2, 9}) EXPECT_EQ(read(c.text, n), num(n, c.exp_word, {c.w1})) << c.text << " n=" << n;
    EXPECT_EQ(read(c.text, 0), num(0, c.exp_word_n0)) << c.text << " n=0";
  }
}

TEST(Atolv, OverflowAndUnderflow) {
  const int64_t n = 3;
  const Words pinf = num(n, kInf, {kOnes, kOnes, kOnes}), minf = num(n, kSign | kInf, {kOnes, kOnes, kOnes});
  const Words pzero = num(n, 0), mzero = num(n, kSign);
  struct Case {
    const char *text;
    const Words &want;
  } cases[] = {
      {"1e1389000000000000000", pinf},  // just above the largest finite number
      {"-1e1389000000000000000", minf},
      {"1e-1389000000000000000", pzero},  // a tiny literal: a zero of its sign
      {"-1e-1389000000000000000", mzero},
      {"1e5000000000000000000", pinf},  // N log2 10 beyond 64 bits
      {"-1e-5000000000000000000", mzero},
      {"1e9223372036854775807", pinf},
      {"1e9223372036854775808", pinf},  // beyond the signed 64-bit range
      {"-5e99999999999999999999999999999999999", minf},
      {"5e-99999999999999999999999999999999999", pzero},
      {"-0.000001e-99999999999999999999999999", mzero},
      {"1000000000000e1388999999999999999", pinf},
  };
  for (const Case &c : cases) EXPECT_EQ(read(c.text, n), c.want) << c.text;
  // the largest decimal exponents that still give finite numbers
  for (const char *text : {"1e1388255822130839282", "1e-1388255822130839280"}) {
    const Words w = read(text, n);
    EXPECT_NE(w[0] & kInf, 0u) << text;
    EXPECT_NE(w[0] & kInf, kInf) << text;
  }
}

// The binary exponent t lands exactly on the bounds: 2^62 is the overflow
// result (all-ones mantissa words) and -(2^62 - 1) a clean zero of the
// literal's sign, never the infinity or zero exponent over finite words.
TEST(Atolv, ExponentExactlyOnTheBounds) {
  const char *const top = "1.46891344727789689773422799971961064748e1388255822130839283";
  const char *const bottom = "2.12742282793520903478244697740512070141e-1388255822130839283";
  for (int64_t n : {1, 2, 5}) {
    const Words ones(static_cast<size_t>(n), kOnes), zeros_n(static_cast<size_t>(n), 0);
    for (uint64_t sign : {uint64_t{0}, kSign}) {
      const std::string minus = sign ? "-" : "";
      Words want = ones;
      want.insert(want.begin(), sign | kInf);
      EXPECT_EQ(read(minus + top, n), want) << "n=" << n << " " << minus << top;
      want = zeros_n;
      want.insert(want.begin(), sign);
      EXPECT_EQ(read(minus + bottom, n), want) << "n=" << n << " " << minus << bottom;
    }
  }
}

std::string zeros(size_t k) { return std::string(k, '0'); }

// A literal of d digits: random digits, never starting with 0.
std::string random_digits(Rng &rng, int64_t d) {
  std::string s;
  for (int64_t i = 0; i < d; ++i) s += static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
  return s;
}

TEST(Atolv, DigitsBelowThePrecisionChangeNothing) {
  Rng rng(21);
  for (int64_t n : {1, 3, 12}) {
    // l = n+2 words hold about 19.27 (n+1) significant digits
    const std::string base = random_digits(rng, 20 * (n + 2));
    const Words want = read(cat({"0.000", base}), n);
    for (const std::string tail : {"0", "9", "99999999999999999999", "123456789", "0000000000000000000001"}) {
      EXPECT_EQ(read(cat({"0.000", base, tail}), n), want) << "n=" << n << " tail " << tail;
    }
  }
}

// Texts longer than any digit buffer: every integer digit still counts for
// the exponent, and the digits that cannot matter are dropped.
TEST(Atolv, VeryLongLiterals) {
  Rng rng(22);
  const int64_t n = 4;
  struct Case {
    std::string text, same_as;
  } cases[] = {
      {cat({"1", zeros(70000), ".5"}), "1e70000"},    {cat({"-1", zeros(200000)}), "-1e200000"},
      {cat({"0.", zeros(100000), "1"}), "1e-100001"}, {cat({zeros(150000), "42e3"}), "42000"},
      {cat({"7", zeros(80000), "e-80000"}), "7"},     {cat({"3.", std::string(100000, '9'), "e2"}), "400"},
  };
  for (const Case &c : cases) EXPECT_EQ(read(c.text, n), read(c.same_as, n)) << c.same_as;
  // 300000 random digits read like their first 1000, with the exponent moved
  const std::string digits = random_digits(rng, 300000);
  const Words want = read(cat({digits.substr(0, 1000), "e-990"}), n);
  EXPECT_EQ(read(cat({digits, "e-299990"}), n), want);
  EXPECT_EQ(read(cat({".", digits, "e10"}), n), want);
}

TEST(Atolv, PrecisionsOutsideTheWorkingRange) {
  uint64_t d[2] = {kJunk, kJunk};
  morvel_float_atolv("1.5", d, -1);
  EXPECT_EQ(d[0], kJunk);
  // beyond 1022 words: read at 1022, continued with zero words
  const Words wide = read("1.23456789", 1030);
  const Words at_max = read("1.23456789", 1022);
  for (int64_t i = 0; i <= 1022; ++i) ASSERT_EQ(wide[i], at_max[i]) << i;
  for (int64_t i = 1023; i <= 1030; ++i) ASSERT_EQ(wide[i], 0u) << i;
  Words minf(1031, kOnes);
  minf[0] = kSign | kInf;
  EXPECT_EQ(read("-1e9999999999999999999", 1030), minf);
}

// ---- against MPFR --------------------------------------------------------------

// x plus one unit in the last place of its n words.
Words plus_unit(Words x) {
  size_t i = x.size() - 1;
  while (i >= 1 && ++x[i] == 0) --i;
  if (i == 0) ++x[0];
  return x;
}

struct Stats {
  int cases = 0, near_midpoint = 0;
};

// The routine is within one unit of the exact value, and equals the value
// rounded to nearest unless the exact value lies within 2^-32 units of a
// midpoint (the routine rounds on one bit of a result carried 128 bits
// further, whose error is far below that).
void check_against_mpfr(const std::string &text, int64_t n, Stats &st) {
  widen_mpfr_range();
  const Words got = read(text, n);
  Mp nearest(bits(n)), wide(64 * n + 256);
  mpfr_strtofr(nearest, text.c_str(), nullptr, 10, MPFR_RNDN);
  mpfr_strtofr(wide, text.c_str(), nullptr, 10, MPFR_RNDZ);
  ++st.cases;
  if (mpfr_zero_p(wide)) {
    EXPECT_EQ(got, num(n, 0)) << text;
    return;
  }
  const Cut c = cut(wide, n);  // truncation of the exact value, and the next 64 bits
  const bool near_mid = c.next >= 0x8000000000000000ull - (1ull << 32) && c.next < 0x8000000000000000ull + (1ull << 32);
  const Words up = plus_unit(c.c);
  EXPECT_TRUE(got == c.c || got == up) << text << " n=" << n << "\n got " << hex(got) << "\n cut " << hex(c.c);
  if (near_mid) {
    ++st.near_midpoint;
    return;
  }
  EXPECT_EQ(got, from_mpfr(nearest, n)) << text << " n=" << n;
}

TEST(Atolv, RandomLiteralsAgainstMpfr) {
  Rng rng(23);
  Stats st;
  for (int i = 0; i < 1500; ++i) {
    int64_t n;
    if (i < 4) {
      n = i == 0 ? 730 : 60 + 73 * i;  // a few wide ones; the widest below
    } else {
      n = 1 + static_cast<int64_t>(rng() % (i % 10 == 0 ? 60 : 12));
    }
    const int64_t d = 1 + static_cast<int64_t>(rng() % (i % 3 == 0 ? 400 : 40));
    std::string s = random_digits(rng, d);
    const int64_t point = static_cast<int64_t>(rng() % static_cast<uint64_t>(d + 1));
    if (i % 4 != 0) s = cat({s.substr(0, static_cast<size_t>(point)), ".", s.substr(static_cast<size_t>(point))});
    if (i % 5 == 0) s = cat({"0.000", s});
    int64_t x = static_cast<int64_t>(rng() % 2000001) - 1000000;
    if (i % 3 == 1) x = static_cast<int64_t>(rng() % 61) - 30;
    const std::string text =
        cat({(rng() & 1) ? "-" : "", s, i % 7 != 0 ? "e" : "", i % 7 != 0 ? std::to_string(x) : ""});
    check_against_mpfr(text, n, st);
  }
  // the widest precision: with a decimal exponent of 0 the series is not needed
  for (const char *text : {"1.234567890123456789e0", "-98765432109876543210987654321e-28"})
    check_against_mpfr(text, 1022, st);
  EXPECT_LT(st.near_midpoint, 3) << "of " << st.cases;
}

// Literals that are exact midpoints between two numbers of n words (integers
// of 64n+2 significant bits): either neighbour is within one unit.
TEST(Atolv, ExactMidpointsAndPowersOfTwo) {
  Rng rng(24);
  Stats st;
  for (int64_t n : {1, 2, 3}) {
    for (int i = 0; i < 30; ++i) {
      mpz_t z;
      mpz_init(z);
      mpz_set_ui(z, 1);
      for (int64_t k = 0; k < n; ++k) {
        mpz_mul_2exp(z, z, 64);
        mpz_add_ui(z, z, rng());
      }
      mpz_mul_2exp(z, z, 1);
      mpz_add_ui(z, z, 1);             // the bit below the last one kept
      mpz_mul_2exp(z, z, rng() % 20);  // still an integer
      char *str = mpz_get_str(nullptr, 10, z);
      check_against_mpfr(str, n, st);
      free(str);
      mpz_clear(z);
    }
  }
  EXPECT_EQ(st.near_midpoint, st.cases);
  // powers of two are read exactly
  Stats pw;
  for (const char *text : {"1024", "0.5", "0.0009765625", "1267650600228229401496703205376", "125e-3"}) {
    for (int64_t n : {1, 5}) check_against_mpfr(text, n, pw);
  }
  EXPECT_EQ(pw.near_midpoint, 0);
}

}  // namespace
