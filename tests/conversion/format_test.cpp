// Decimal output: the digit array and decimal exponent of a number, the digit
// writer, and scientific and fixed text.
#include "conversion/format.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/constants.h"
#include "lumval.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kOnes = ~0ull;
constexpr uint64_t kNeg = 1ull << 63;
constexpr uint64_t kUpper = 1ull << 56;
constexpr uint64_t kTrim = 1ull << 59;
constexpr char kCanary = '#';

// ---- exact helpers (GMP) ------------------------------------------------------

struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  ~Z() { mpz_clear(v); }
  Z(const Z &) = delete;
  Z &operator=(const Z &) = delete;
};
struct Q {
  mpq_t v;
  Q() { mpq_init(v); }
  ~Q() { mpq_clear(v); }
  Q(const Q &) = delete;
  Q &operator=(const Q &) = delete;
};

// words (most significant first) as one unsigned integer
void set_words(mpz_t z, const uint64_t *w, int64_t count) {
  mpz_import(z, static_cast<size_t>(count), 1, sizeof(uint64_t), 0, 0, w);
}

// the low `count` words of z (z < 2^(64 count)), most significant first
Words get_words(const mpz_t z, int64_t count) {
  Words w(static_cast<size_t>(count), 0);
  size_t got = 0;
  Words tmp(static_cast<size_t>(count) + 1, 0);
  mpz_export(tmp.data(), &got, 1, sizeof(uint64_t), 0, 0, z);
  EXPECT_LE(got, static_cast<size_t>(count));
  for (size_t i = 0; i < got && i < w.size(); ++i) w[w.size() - got + i] = tmp[i];
  return w;
}

// |x| exactly
void abs_value(mpq_t q, const Words &x, int64_t n) {
  Words m(x.begin(), x.end());
  m[0] = 1;  // the leading one above the mantissa words
  Z z;
  set_words(z.v, m.data(), n + 1);
  mpq_set_z(q, z.v);
  const int64_t e = static_cast<int64_t>(x[0] & kInf) - static_cast<int64_t>(kBias);
  const int64_t shift = e - 64 * n;
  if (shift >= 0) {
    mpq_mul_2exp(q, q, static_cast<mp_bitcnt_t>(shift));
  } else {
    mpq_div_2exp(q, q, static_cast<mp_bitcnt_t>(-shift));
  }
}

// q = q * 10^k for any sign of k
void scale10(mpq_t q, int64_t k) {
  Z p;
  mpz_ui_pow_ui(p.v, 10, static_cast<unsigned long>(k < 0 ? -k : k));
  Q f;
  mpq_set_z(f.v, p.v);
  if (k >= 0) {
    mpq_mul(q, q, f.v);
  } else {
    mpq_div(q, q, f.v);
  }
}

// D * 10^E10 for a digit array of n+2 words
void digit_value(mpq_t q, const Words &d, int64_t n, int64_t e10) {
  Z z;
  set_words(z.v, d.data(), n + 2);
  mpq_set_z(q, z.v);
  mpq_div_2exp(q, q, static_cast<mp_bitcnt_t>(64 * (n + 1)));
  scale10(q, e10);
}

// ---- the error bound of the digit array ----------------------------------------
//
// In units u of the last word of the digit array (2^(-64(n+1))), relative to
// |x|, for unbiased binary exponent e:
// - the log10 2 table, cut to n+2 words, is short by less than u, so e log10 2
//   and with it phi are off by less than |e| u; y = phi ln 10 carries that
//   times ln 10, plus less than u from the ln 10 table and about half a unit
//   from the product: below 2.31 |e| + 2 units, which 10^phi = exp(y) keeps
//   as a relative error;
// - each term of the series takes at most half a unit from its product and
//   half a unit from its division, and the error it inherits shrinks by
//   y/k < 1 once k > 2: below one unit per term over the K terms before the
//   term vanishes, plus about one unit of truncated tail;
// - the product with 1.m and the division by ten add at most one and a half
//   units.
double bound_units(int64_t e, int64_t n) {
  // K: the first k with ln10^k / k! below one unit, and two more for the
  // rounding that keeps a tiny term alive
  double log2_term = 0;
  int64_t k = 1;
  for (;; ++k) {
    log2_term += std::log2(std::log(10.0) / static_cast<double>(k));
    if (log2_term < -64.0 * static_cast<double>(n + 1)) break;
  }
  return 2.31 * static_cast<double>(e < 0 ? -e : e) + static_cast<double>(k + 2) + 6.0;
}

// |D 10^E10 - |x|| / (|x| u) for moderate exponents
double error_units(const Words &x, const Words &d, int64_t n, int64_t e10) {
  Q ax, dv, diff;
  abs_value(ax.v, x, n);
  digit_value(dv.v, d, n, e10);
  mpq_sub(diff.v, dv.v, ax.v);
  mpq_abs(diff.v, diff.v);
  mpq_div(diff.v, diff.v, ax.v);
  mpq_mul_2exp(diff.v, diff.v, static_cast<mp_bitcnt_t>(64 * (n + 1)));
  return mpq_get_d(diff.v);
}

// ---- digit arrays given by their digits -----------------------------------------

// A digit array of `words` words whose digits read "d.ddd" as given: the
// leading digit in the integer word, the fraction rounded up (so the digits
// read back exactly and are then followed by zeros).
Words digit_array(const std::string &digits, int64_t words) {
  const size_t dot = digits.find('.');
  Words d(static_cast<size_t>(words), 0);
  d[0] = std::stoull(digits.substr(0, dot));
  if (dot == std::string::npos || dot + 1 == digits.size()) return d;
  const std::string frac = digits.substr(dot + 1);
  Z f, p, num;
  mpz_set_str(f.v, frac.c_str(), 10);
  mpz_ui_pow_ui(p.v, 10, frac.size());
  mpz_mul_2exp(num.v, f.v, static_cast<mp_bitcnt_t>(64 * (words - 1)));
  mpz_cdiv_q(num.v, num.v, p.v);
  Words w = get_words(num.v, words - 1);
  for (int64_t i = 1; i < words; ++i) d[static_cast<size_t>(i)] = w[static_cast<size_t>(i - 1)];
  return d;
}

uint64_t control(uint64_t flags, int64_t words, int64_t p) {
  return flags | static_cast<uint64_t>(words) | (static_cast<uint64_t>(p) << 16);
}

using Formatter = void (*)(uint64_t, uint64_t *, int64_t, char *);

// Formats into a buffer of `room` bytes followed by canaries; checks that the
// text ends within `room` and nothing beyond it was written.
std::string format(Formatter f, uint64_t ctl, Words d, int64_t e10, size_t room) {
  std::string buf(room + 32, kCanary);
  f(ctl, d.data(), e10, buf.data());
  const size_t len = std::strlen(buf.c_str());
  EXPECT_LT(len, room) << "text longer than its bound";
  for (size_t i = room; i < buf.size(); ++i) {
    if (buf[i] != kCanary) {
      ADD_FAILURE() << "wrote past the text bound at " << i;
      break;
    }
  }
  return buf.substr(0, len);
}

// The bytes lumval.h states for a text with its NUL, for p places and the
// decimal exponent e10 (a fixed text that is not cut).
size_t stated_bytes(Formatter f, int64_t p, int64_t e10) {
  if (f == morvel_scientific_format) return static_cast<size_t>(p + 25);
  return static_cast<size_t>(e10 >= 0 ? p + e10 + 5 : p + 4);
}

std::string sci(uint64_t flags, int64_t p, const char *digits, int64_t e10, int64_t words = 6) {
  return format(morvel_scientific_format, control(flags, words, p), digit_array(digits, words), e10,
                stated_bytes(morvel_scientific_format, p, e10));
}

std::string fixed(uint64_t flags, int64_t p, const char *digits, int64_t e10, int64_t words = 6) {
  return format(morvel_fixed_format, control(flags, words, p), digit_array(digits, words), e10,
                stated_bytes(morvel_fixed_format, p, e10));
}

// ---- the digit writer ---------------------------------------------------------

TEST(Hex2dec, DigitCounts) {
  struct Case {
    Words p;
    int64_t count;
    const char *digits;
  } cases[] = {
      {{7, 0x8000000000000000ull}, 19, "5000000000000000000"},
      {{7, 0x8000000000000000ull}, 3, "500"},
      {{7, 0x8000000000000000ull}, 20, "50000000000000000000"},
      {{7, 0x8000000000000000ull}, 0, ""},
      {{7, 0x8000000000000000ull}, -4, ""},
      {{0, 0x5555555555555555ull, 0x5555555555555555ull}, 38, "33333333333333333333333333333333333333"},
      {{0, 0x2000000000000000ull}, 1, "1"},  // 0.125: one digit, truncated
      {{0, 0x2000000000000000ull}, 4, "1250"},
      {{9, kOnes}, 19, "9999999999999999999"},
      {{3}, 5, "00000"},  // no fraction words: zeros
  };
  for (const Case &c : cases) {
    Words p = c.p;
    std::string out(64, kCanary);
    char *end = lumval::lumvt_hex2dec(p.data(), static_cast<int64_t>(p.size()), out.data(), c.count);
    const size_t want = std::strlen(c.digits);
    EXPECT_EQ(end - out.data(), static_cast<std::ptrdiff_t>(want)) << c.digits;
    EXPECT_EQ(out.substr(0, want), c.digits);
    EXPECT_EQ(out[want], kCanary) << "no NUL or anything else after the digits";
  }
  // no words at all: zeros, and the array is not touched
  char out[8] = {};
  EXPECT_EQ(lumval::lumvt_hex2dec(nullptr, 0, out, 3), out + 3);
  EXPECT_STREQ(out, "000");
}

// Every digit is an exact digit of the fraction's decimal expansion, however
// many are read.
TEST(Hex2dec, ExactExpansion) {
  Rng rng(11);
  for (int i = 0; i < 300; ++i) {
    const int64_t words = 2 + static_cast<int64_t>(rng() % 40);
    const int64_t count = 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(21 * words + 40));
    Words p(static_cast<size_t>(words));
    random_mantissa(rng, p.data(), words);
    Z f, pow10;
    Words frac = p;
    frac[0] = 0;
    set_words(f.v, frac.data(), words);
    mpz_ui_pow_ui(pow10.v, 10, static_cast<unsigned long>(count));
    mpz_mul(f.v, f.v, pow10.v);
    mpz_fdiv_q_2exp(f.v, f.v, static_cast<mp_bitcnt_t>(64 * (words - 1)));
    std::vector<char> text(mpz_sizeinbase(f.v, 10) + 2);
    mpz_get_str(text.data(), 10, f.v);
    std::string want = text.data();
    want.insert(0, static_cast<size_t>(count) - want.size(), '0');
    std::string out(static_cast<size_t>(count), '?');
    lumval::lumvt_hex2dec(p.data(), words, out.data(), count);
    ASSERT_EQ(out, want) << "words=" << words << " count=" << count;
  }
}

// ---- scientific text ------------------------------------------------------------

TEST(ScientificFormat, Layouts) {
  struct Case {
    uint64_t flags;
    int64_t p;
    const char *digits;
    int64_t e10;
    const char *text;
  } cases[] = {
      {0, 3, "1.5", 3, "1.500e+3"},
      {kTrim, 3, "1.5", 3, "1.5e+3"},
      {kTrim, 3, "1.0", 3, "1e+3"},
      {0, 2, "9.996", 0, "1.00e+1"},  // carry through the point: 9 -> 1, E10 + 1
      {0, 2, "9.996", -1, "1.00e+0"},
      {kTrim, 2, "9.996", -1, "1e+0"},
      {0, 0, "2.7", -5, "3e-5"},
      {0, 0, "9.7", 0, "1e+1"},
      {0, 0, "2.4", 0, "2e+0"},
      {kTrim, 0, "1.2", 0, "1e+0"},  // p = 0: no point, nothing trimmed
      {kTrim, 0, "1.0", 10, "1e+10"},
      {kNeg | kUpper, 1, "1.25", -12, "-1.3E-12"},
      {kNeg, 4, "3.14159", 0, "-3.1416e+0"},
      {0, 4, "1.29996", 7, "1.3000e+7"},  // carry through a run of nines
      {kTrim, 4, "1.29996", 7, "1.3e+7"},
      {0, 4, "1.29994", 7, "1.2999e+7"},
      {0, 3, "4.0005", 0, "4.001e+0"},  // the single extra digit 5 rounds up
      {0, 3, "4.0004999", 0, "4.000e+0"},
      {kTrim, 5, "2.50010", 0, "2.5001e+0"},
      {0, 1, "5.0", 0, "5.0e+0"},  // exponent zero: e+0
      {0, 1, "5.0", 123456789012345, "5.0e+123456789012345"},
      {0, 1, "5.0", INT64_MIN, "5.0e-9223372036854775808"},
      {0, 1, "5.0", INT64_MAX, "5.0e+9223372036854775807"},
      // bits the scientific text does not read: 32-55, 57, 58, 60-62
      {0x76FFFFFF00000000ull, 2, "6.789", 2, "6.79e+2"},
      {0, 30, "1.234567890123456789012345678901", 0, "1.234567890123456789012345678901e+0"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(sci(c.flags, c.p, c.digits, c.e10), c.text)
        << "flags=" << std::hex << c.flags << std::dec << " p=" << c.p << " digits=" << c.digits;
  }
}

// ---- fixed text --------------------------------------------------------------------

TEST(FixedFormat, Layouts) {
  struct Case {
    uint64_t flags;
    int64_t p;
    const char *digits;
    int64_t e10;
    const char *text;
  } cases[] = {
      {0, 2, "1.2345", 1, "12.35"},
      {0, 1, "9.996", 1, "100.0"},  // carry through the leading digit: one more integer digit
      {0, 2, "9.9996", 1, "100.00"},
      {0, 2, "9.995", 0, "10.00"},
      {0, 0, "2.7", 0, "3"},
      {0, 0, "9.5", 0, "10"},
      {0, 0, "1.2345", 3, "1235"},
      {0, 2, "9.6", -2, "0.10"},  // E10 = -p
      {0, 1, "9.6", -1, "1.0"},
      {0, 2, "1.23", -2, "0.01"},
      {0, 3, "5.55", -2, "0.056"},
      {0, 4, "1.23456", -1, "0.1235"},
      {0, 2, "6", -3, "0.01"},  // E10 = -p-1: the leading digit decides
      {0, 2, "4.9", -3, "0.00"},
      {0, 2, "5.0", -3, "0.01"},
      {kNeg, 2, "9.9", -4, "-0.00"},  // the sign stays on a value rounded to zero
      {kNeg | kTrim, 2, "9.9", -4, "-0"},
      {0, 0, "7", -1, "1"},
      {kNeg, 0, "7", -1, "-1"},
      {0, 0, "3", -1, "0"},
      {0, 0, "9", -2, "0"},
      {0, 1, "9", -7, "0.0"},
      {kTrim, 2, "1.000", 2, "100"},  // integer zeros stay
      {kTrim, 3, "1.25", 1, "12.5"},
      {kTrim, 0, "1.0", 2, "100"},
      {kTrim, 3, "9.9996", -1, "1"},
      {kTrim, 4, "1.00004", -2, "0.01"},
      {kTrim | kUpper, 6, "1.0203", 0, "1.0203"},
      {kNeg, 3, "1.0", 0, "-1.000"},
      {0, 5, "3.14159265", 0, "3.14159"},
      {0, 25, "1.0", 20, "100000000000000000000.0000000000000000000000000"},
      // bits the fixed text does not read: 32-58 and 60-62
      {0x77FFFFFF00000000ull, 1, "2.25", 0, "2.3"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fixed(c.flags, c.p, c.digits, c.e10), c.text)
        << "flags=" << std::hex << c.flags << std::dec << " p=" << c.p << " digits=" << c.digits << " e10=" << c.e10;
  }
}

// The digit buffer of the fixed text: the largest request it holds, including
// a carry that gains an integer digit, and the cut text beyond it.
TEST(FixedFormat, LongTexts) {
  using lumval::kTextBytes;
  using lumval::detail::kFixedCutDigits;
  const int64_t words = 3500;  // about 67000 nines before the expansion changes
  Words nines(static_cast<size_t>(words), kOnes);
  nines[0] = 9;
  // the texts are given as runs: a character repeated
  struct Run {
    char ch;
    int64_t count;
  };
  struct Case {
    uint64_t flags;
    int64_t p, e10;
    std::vector<Run> runs;
    std::string text() const {
      std::string s;
      for (const Run &r : runs) s.append(static_cast<size_t>(r.count), r.ch);
      return s;
    }
  } cases[] = {
      // p + E10 + 2 = 65536: collected whole, rounded, the carry adds a digit
      {0, kTextBytes - 2, 0, {{'1', 1}, {'0', 1}, {'.', 1}, {'0', kTextBytes - 2}}},
      {kNeg, 4, kTextBytes - 6, {{'-', 1}, {'1', 1}, {'0', kTextBytes - 5}, {'.', 1}, {'0', 4}}},
      {0, 0, kFixedCutDigits - 1, {{'1', 1}, {'0', kFixedCutDigits}}},
      // one more: cut after kFixedCutDigits digits, not rounded
      {0, kTextBytes - 1, 0, {{'9', 1}, {'.', 1}, {'9', kFixedCutDigits - 1}}},
      {kTrim, kTextBytes - 1, 0, {{'9', 1}, {'.', 1}, {'9', kFixedCutDigits - 1}}},
      {0, 10, kTextBytes - 6, {{'9', kTextBytes - 5}, {'.', 1}, {'9', kFixedCutDigits - kTextBytes + 5}}},
      // integer part longer than the cut: its first digits, no point
      {kNeg, 2, 100000, {{'-', 1}, {'9', kFixedCutDigits}}},
      {kTrim, 65535, INT64_MAX, {{'9', kFixedCutDigits}}},
  };
  for (const Case &c : cases) {
    // the caller's buffer: exactly the text and its NUL, so ASan sees any overrun
    const std::string want = c.text();
    std::vector<char> out(want.size() + 1);
    Words d = nines;
    morvel_fixed_format(control(c.flags, words, c.p), d.data(), c.e10, out.data());
    ASSERT_EQ(out.back(), '\0') << "p=" << c.p << " e10=" << c.e10;
    EXPECT_TRUE(std::string(out.data()) == want)
        << "p=" << c.p << " e10=" << c.e10 << " length " << std::strlen(out.data()) << " want " << want.size();
  }
}

// The longest texts, at the most places and the longest exponents, fill a
// buffer of exactly the bytes lumval.h states for them (ASan sees any byte
// beyond it): a sign, a carry through every digit, 19 exponent digits.
TEST(Formatters, LongestTextsFillTheStatedBytes) {
  const int64_t words = 3500;  // about 67000 nines before the expansion changes
  Words nines(static_cast<size_t>(words), kOnes);
  nines[0] = 9;
  const int64_t p_max = 0xFFFF;
  struct Case {
    Formatter f;
    uint64_t flags;
    int64_t p, e10;
    std::string head;  // the text: head, then zeros up to its length, then tail
    std::string tail;
    size_t length;
  } cases[] = {
      {morvel_scientific_format, kNeg, p_max, INT64_MIN, "-1.", "e-9223372036854775807", 65559},
      {morvel_scientific_format, kNeg | kUpper, p_max, 694127911065419641, "-1.", "E+694127911065419642", 65558},
      {morvel_fixed_format, kNeg, p_max, -4, "-0.001", "", 65538},  // 9.99...e-4 rounded up
      {morvel_fixed_format, kNeg, p_max, -p_max - 1, "-0.", "1", 65538},
      {morvel_fixed_format, kNeg, p_max - 1, 0, "-10.", "", 65538},
  };
  for (const Case &c : cases) {
    const size_t bytes = stated_bytes(c.f, c.p, c.e10);
    std::vector<char> out(bytes);
    Words d = nines;
    c.f(control(c.flags, words, c.p), d.data(), c.e10, out.data());
    const std::string text(out.data(), strnlen(out.data(), bytes));
    ASSERT_EQ(text.size(), c.length) << "p=" << c.p << " e10=" << c.e10;
    std::string want = c.head + std::string(c.length - c.head.size() - c.tail.size(), '0') + c.tail;
    EXPECT_TRUE(text == want) << "p=" << c.p << " e10=" << c.e10 << ": " << text.substr(0, 8) << "..."
                              << text.substr(text.size() - 24);
  }
}

// ---- the digit array ----------------------------------------------------------------

TEST(ConvertPow, One) {
  for (int64_t n : {1, 2, 7, 719, 720, 1022}) {
    for (uint64_t sign : {uint64_t{0}, kSign}) {
      Words x = num(n, sign | kBias);
      Words d(static_cast<size_t>(n + 3), 0xDEADBEEFull);
      int64_t e10 = 77;
      morvel_convert_pow(x.data(), &e10, d.data(), n);
      EXPECT_EQ(e10, 0);
      Words want(static_cast<size_t>(n + 3), 0);
      want[0] = 1;
      want.back() = 0xDEADBEEFull;  // n+2 words written, no more
      EXPECT_EQ(d, want) << "n=" << n;
    }
  }
}

TEST(ConvertPow, SmallValues) {
  struct Case {
    uint64_t exp_word;
    uint64_t word1;
    int64_t e10;
    const char *text;  // scientific, p = 15
  } cases[] = {
      {kBias + 1, 0, 0, "2.000000000000000e+0"},
      {kBias + 2, 0, 0, "4.000000000000000e+0"},
      {kSign | (kBias + 3), 0, 0, "-8.000000000000000e+0"},
      {kBias + 4, 0, 1, "1.600000000000000e+1"},
      {kBias - 1, 0, -1, "5.000000000000000e-1"},
      {kBias + 1, 0x8000000000000000ull, 0, "3.000000000000000e+0"},
      {kBias + 9, 0xF400000000000000ull, 3, "1.000000000000000e+3"},
      {kBias - 10, 0, -4, "9.765625000000000e-4"},
  };
  for (int64_t n : {1, 2, 3, 9}) {
    for (const Case &c : cases) {
      Words x = num(n, c.exp_word, {c.word1});
      Words d(static_cast<size_t>(n + 2));
      int64_t e10 = 0;
      morvel_convert_pow(x.data(), &e10, d.data(), n);
      const int64_t e = static_cast<int64_t>(c.exp_word & kInf) - static_cast<int64_t>(kBias);
      EXPECT_LE(error_units(x, d, n, e10), bound_units(e, n)) << hex(x);
      EXPECT_GE(d[0], 1u);
      EXPECT_LE(d[0], 9u);
      // E10 may sit one below for a value just under a power of ten (9.99...)
      EXPECT_TRUE(e10 == c.e10 || (e10 == c.e10 - 1 && d[0] == 9)) << hex(x) << " e10=" << e10;
      const uint64_t sign = c.exp_word & kSign;
      EXPECT_EQ(format(morvel_scientific_format, control(sign, n + 2, 15), d, e10, 40), c.text) << "n=" << n;
    }
  }
}

// |D 10^E10 - |x|| within the bound, exactly, on random numbers over the
// precisions (sampled up to 1022) and at both product kernels.
TEST(ConvertPow, ErrorBound) {
  Rng rng(5);
  struct Sample {
    int64_t n;
    int count;
  } samples[] = {{1, 60},  {2, 60}, {3, 40},  {4, 40},  {6, 30},  {11, 30}, {19, 20},
                 {40, 10}, {97, 5}, {256, 2}, {719, 1}, {720, 1}, {1022, 1}};
  double worst = 0;
  for (const Sample &s : samples) {
    for (int i = 0; i < s.count; ++i) {
      Words x = random_number(rng, s.n, -200, 200);
      if (i == 1) x = random_number(rng, s.n, -5000, 5000);
      Words d(static_cast<size_t>(s.n + 2));
      int64_t e10 = 0;
      morvel_convert_pow(x.data(), &e10, d.data(), s.n);
      const int64_t e = static_cast<int64_t>(x[0] & kInf) - static_cast<int64_t>(kBias);
      ASSERT_GE(d[0], 1u);
      ASSERT_LE(d[0], 9u);
      const double err = error_units(x, d, s.n, e10);
      worst = std::max(worst, err / bound_units(e, s.n));
      ASSERT_LE(err, bound_units(e, s.n)) << "n=" << s.n << " " << hex(x);
    }
  }
  RecordProperty("worst_fraction_of_bound", std::to_string(worst));
}

// Huge binary exponents: the error grows with |e| (the log10 2 table is cut
// to n+2 words) and stays within the bound; checked against MPFR since
// 10^E10 is far too large to form exactly.
TEST(ConvertPow, HugeExponents) {
  widen_mpfr_range();
  Rng rng(9);
  for (int64_t e : {int64_t{1} << 40, -(int64_t{1} << 40), (int64_t{1} << 61) + 12345, -(int64_t{1} << 61)}) {
    for (int64_t n : {2, 5, 30}) {
      Words x = num(n, static_cast<uint64_t>(static_cast<int64_t>(kBias) + e));
      random_mantissa(rng, x.data() + 1, n);
      Words d(static_cast<size_t>(n + 2));
      int64_t e10 = 0;
      morvel_convert_pow(x.data(), &e10, d.data(), n);
      ASSERT_GE(d[0], 1u);
      ASSERT_LE(d[0], 9u);
      const mpfr_prec_t prec = 64 * (n + 1) + 128;
      Mp ax(prec), ten(prec), want(prec), got(prec), diff(prec);
      to_mpfr(ax, x.data(), n);
      mpfr_abs(ax, ax, MPFR_RNDN);
      mpfr_set_si(ten, e10, MPFR_RNDN);
      mpfr_ui_pow(ten, 10, ten, MPFR_RNDN);
      mpfr_div(want, ax, ten, MPFR_RNDN);  // |x| / 10^E10, within a few units of 2^-(prec-4)
      Z dz;
      set_words(dz.v, d.data(), n + 2);
      mpfr_set_z_2exp(got, dz.v, -64 * (n + 1), MPFR_RNDN);
      mpfr_sub(diff, got, want, MPFR_RNDN);
      mpfr_div(diff, diff, want, MPFR_RNDN);
      mpfr_mul_2si(diff, diff, 64 * (n + 1), MPFR_RNDN);
      EXPECT_LE(std::fabs(mpfr_get_d(diff, MPFR_RNDN)), bound_units(e, n)) << "e=" << e << " n=" << n;
    }
  }
}

// The digit array and exponent by the steps as written, with nothing left
// out: every series product through morvel_array_mul and the series run until
// the counter reaches the width.
Words literal_convert_pow(const Words &x, int64_t n, int64_t &e10) {
  namespace tables = lumval::tables;
  const int64_t l = n + 2;
  Words W(static_cast<size_t>(l)), y(static_cast<size_t>(l)), T(static_cast<size_t>(l)), D(static_cast<size_t>(l));
  const int64_t e = static_cast<int64_t>(x[0] & kInf) - static_cast<int64_t>(kBias);
  morvel_array_imul(W.data(), tables::log_10_2, static_cast<uint64_t>(e < 0 ? -e : e), l);
  if (e >= 0) {
    e10 = static_cast<int64_t>(W[0]);
  } else {
    e10 = -static_cast<int64_t>(W[0]) - 1;
    Words one(static_cast<size_t>(l), 0);
    one[0] = 1;
    W[0] = 0;
    morvel_array_sub(W.data(), one.data(), W.data(), l);  // 1 - fraction
  }
  W[0] = 0;
  morvel_array_mul(y.data(), tables::ln_10, W.data(), l);
  D = T = y;
  D[0] += 1;
  int64_t fnz = 0;
  for (uint64_t k = 2; fnz < l; ++k) {
    morvel_array_mul(T.data(), T.data(), y.data(), l);
    if (fnz > 0 && T[static_cast<size_t>(fnz - 1)] != 0) --fnz;
    morvel_array_idiv(T.data(), T.data(), k, l, &fnz);
    morvel_array_add(D.data(), D.data(), T.data(), l);
  }
  W[0] = 1;
  for (int64_t i = 1; i <= n; ++i) W[static_cast<size_t>(i)] = x[static_cast<size_t>(i)];
  W[static_cast<size_t>(n + 1)] = 0;
  morvel_array_mul(D.data(), D.data(), W.data(), l);
  if (D[0] > 9) {
    fnz = 0;
    morvel_array_idiv(D.data(), D.data(), 10, l, &fnz);
    ++e10;
  }
  return D;
}

// The series skips the zero words of its shrinking term and stops once the
// term is zero; the words are those of the steps as written, at both product
// kernels.
TEST(ConvertPow, SameWordsAsTheLiteralSteps) {
  Rng rng(21);
  for (int64_t n : {1, 2, 3, 5, 8, 13, 40, 100, 300, 719, 720, 723}) {
    const int count = n < 100 ? 12 : 1;
    for (int i = 0; i < count; ++i) {
      Words x = random_number(rng, n, -3000, 3000);
      if (i == 0) x[0] = kBias + 1 + (rng() % 4);  // 2 .. 16: terms of the series above one
      Words d(static_cast<size_t>(n + 2));
      int64_t e10 = 0, want_e10 = 0;
      morvel_convert_pow(x.data(), &e10, d.data(), n);
      const Words want = literal_convert_pow(x, n, want_e10);
      ASSERT_EQ(e10, want_e10) << "n=" << n << " " << hex(x);
      ASSERT_EQ(d, want) << "n=" << n << " " << hex(x);
    }
  }
}

TEST(ConvertPow, PrecisionOutsideTheArraysWritesNothing) {
  Words x(1030, 0);
  x[0] = kBias + 3;
  for (int64_t n : {0, -1, 1023, 5000}) {
    Words d(1030, 0xDEADBEEFull);
    int64_t e10 = 77;
    morvel_convert_pow(x.data(), &e10, d.data(), n);
    EXPECT_EQ(e10, 77);
    EXPECT_EQ(d, Words(1030, 0xDEADBEEFull));
  }
}

// ---- end to end against MPFR ------------------------------------------------------

// Is |x| * 10^-q within the digit array's error of a half-integer (a decimal
// tie at the rounding position 10^q)? The error is a relative one, so the
// tolerance scales with the value.
bool near_tie(const Words &x, int64_t n, int64_t q) {
  const int64_t e = static_cast<int64_t>(x[0] & kInf) - static_cast<int64_t>(kBias);
  Q z, r, tol, half;
  abs_value(z.v, x, n);
  scale10(z.v, -q);
  Z fl;
  mpz_fdiv_q(fl.v, mpq_numref(z.v), mpq_denref(z.v));
  mpq_set_z(r.v, fl.v);
  mpq_sub(r.v, z.v, r.v);
  mpq_set_ui(half.v, 1, 2);
  mpq_sub(r.v, r.v, half.v);
  mpq_abs(r.v, r.v);
  // tolerance: twice the bound, relative to the value
  mpq_set_d(tol.v, 2 * bound_units(e, n));
  mpq_mul(tol.v, tol.v, z.v);
  mpq_div_2exp(tol.v, tol.v, static_cast<mp_bitcnt_t>(64 * (n + 1)));
  return mpq_cmp(r.v, tol.v) <= 0;
}

// floor(log10 |x|), exactly
int64_t decimal_exponent(const Words &x, int64_t n, int64_t guess) {
  Q ax, t;
  abs_value(ax.v, x, n);
  for (;;) {
    mpq_set_ui(t.v, 1, 1);
    scale10(t.v, guess);
    if (mpq_cmp(ax.v, t.v) < 0) {
      --guess;
      continue;
    }
    scale10(t.v, 1);
    if (mpq_cmp(ax.v, t.v) >= 0) {
      ++guess;
      continue;
    }
    return guess;
  }
}

// MPFR's exponent text without its leading zeros: e+05 -> e+5
std::string strip_exponent_zeros(std::string s) {
  const size_t at = s.find_first_of("eE");
  if (at == std::string::npos || at + 2 >= s.size()) return s;
  size_t digits = at + 2;
  while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  return s;
}

std::string mpfr_text(const char *fmt, int64_t p, const Words &x, int64_t n) {
  Mp v(bits(n));
  to_mpfr(v, x.data(), n);
  char *s = nullptr;
  mpfr_asprintf(&s, fmt, static_cast<int>(p), v.get());
  std::string out(s);
  mpfr_free_str(s);
  return out;
}

TEST(EndToEnd, MatchesMpfr) {
  Rng rng(3);
  int compared = 0, skipped = 0;
  for (int64_t n : {1, 2, 3, 4, 7, 16, 50}) {
    for (int i = 0; i < 60; ++i) {
      Words x = random_number(rng, n, -64, 64);
      const int64_t e = static_cast<int64_t>(x[0] & kInf) - static_cast<int64_t>(kBias);
      // significant digits the digit array holds reliably
      const double good_bits = 64.0 * static_cast<double>(n + 1) - std::log2(bound_units(e, n)) - 4;
      const int64_t good_digits = static_cast<int64_t>(good_bits * std::log10(2.0));
      Words d(static_cast<size_t>(n + 2));
      int64_t e10 = 0;
      morvel_convert_pow(x.data(), &e10, d.data(), n);
      const int64_t exact_e10 = decimal_exponent(x, n, e10);
      const uint64_t sign = x[0] & kSign;
      for (bool is_fixed : {false, true}) {
        const int64_t pmax = is_fixed ? good_digits - 2 - exact_e10 : good_digits - 2;
        if (pmax < 0) continue;
        int64_t p = static_cast<int64_t>(rng() % static_cast<uint64_t>(std::min<int64_t>(pmax, 90) + 1));
        const int64_t q = is_fixed ? -p : exact_e10 - p;  // the rounding position 10^q
        if (near_tie(x, n, q)) {
          ++skipped;
          continue;
        }
        ++compared;
        Words dd = d;
        const size_t room = static_cast<size_t>(p + 30 + (e10 > 0 ? e10 : 0));
        if (is_fixed) {
          EXPECT_EQ(format(morvel_fixed_format, control(sign, n + 2, p), dd, e10, room), mpfr_text("%.*Rf", p, x, n))
              << "n=" << n << " p=" << p << " " << hex(x);
        } else {
          EXPECT_EQ(format(morvel_scientific_format, control(sign, n + 2, p), dd, e10, room),
                    strip_exponent_zeros(mpfr_text("%.*Re", p, x, n)))
              << "n=" << n << " p=" << p << " " << hex(x);
        }
      }
    }
  }
  EXPECT_GT(compared, 700);
  EXPECT_LT(skipped, 10);
}

// Values close to short decimals: digit arrays that fall just below them read
// as runs of nines and come back through the rounding; true ties are skipped.
TEST(EndToEnd, ShortDecimals) {
  int compared = 0;
  for (int64_t n : {1, 2, 5}) {
    for (const char *text : {"0.1", "0.3", "2.5", "1e10", "123.456", "9.999999", "1e-7", "6.02214076e23"}) {
      Words x(static_cast<size_t>(n + 1));
      morvel_float_atolv(text, x.data(), n);
      Words d(static_cast<size_t>(n + 2));
      int64_t e10 = 0;
      morvel_convert_pow(x.data(), &e10, d.data(), n);
      const int64_t exact_e10 = decimal_exponent(x, n, e10);
      for (int64_t p : {0, 1, 3, 6, 12, 17}) {
        if (!near_tie(x, n, exact_e10 - p)) {
          ++compared;
          Words dd = d;
          EXPECT_EQ(format(morvel_scientific_format, control(0, n + 2, p), dd, e10, 64),
                    strip_exponent_zeros(mpfr_text("%.*Re", p, x, n)))
              << text << " n=" << n << " p=" << p;
        }
        if (p + exact_e10 < 30 && !near_tie(x, n, -p)) {
          ++compared;
          Words dd = d;
          EXPECT_EQ(format(morvel_fixed_format, control(0, n + 2, p), dd, e10, 64), mpfr_text("%.*Rf", p, x, n))
              << text << " n=" << n << " p=" << p;
        }
      }
    }
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
