// The constant tables, word for word against MPFR, and the named constants.
#include "conversion/constants.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "conversion/reader_status.h"
#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/oracle.h"

using namespace lvtest;
namespace tables = lumval::tables;

namespace {

// With word 0 in front, this gives the 1024 computed words of each table. The tables' last word is
// compared against zero.
constexpr int64_t kKept = 1023;                  // significant fraction words
constexpr mpfr_prec_t kPrec = 64 * kKept + 256;  // well above the tables' bit count
constexpr uint64_t kJunk = 0xDEADBEEFDEADBEEFull;

// The constant computed by f, rounded toward zero at kPrec bits: truncating
// that again gives the truncation of the exact value.
using Compute = std::function<void(mpfr_ptr)>;

// Layout of the floating tables: the exponent word and 1023 truncated fraction words from cut,
// then one zero word so the length matches the kTableWords words read from each table.
Words number_form(const Compute &f) {
  Mp r(kPrec);
  f(r);
  Words w = cut(r, kKept).c;  // exponent word and 1023 truncated fraction words
  w.push_back(0);
  return w;
}

// Layout of the fixed-point tables: the value is scaled by 2^(64·1023) and truncated to an
// integer, whose words are right-aligned in words 0..1023. For log_2_10 (about 3.32) word 0 holds
// the integer part 3, for ln2 it holds 0, and word 1024 stays zero.
Words fixed_form(const Compute &f) {
  Mp r(kPrec);
  f(r);
  // Scaling by a power of two only moves the exponent, so nothing is rounded.
  mpfr_mul_2ui(r, r, 64 * kKept, MPFR_RNDN);  // exact
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, r, MPFR_RNDZ);
  Words w(lumval::kTableWords, 0);
  size_t count = 0;
  Words tmp(lumval::kTableWords, 0);
  // Order 1 exports the most significant word first, as the tables store them; count is the number
  // of words the integer needs.
  mpz_export(tmp.data(), &count, 1, sizeof(uint64_t), 0, 0, z);
  mpz_clear(z);
  // At most 1024 words means the integer part fits in word 0, that is the value is below 2^64.
  EXPECT_LE(count, static_cast<size_t>(kKept + 1));
  for (size_t i = 0; i < count; ++i) w[kKept + 1 - count + i] = tmp[i];  // words 0..1023
  return w;
}

Words words_of(const uint64_t *t) { return Words(t, t + lumval::kTableWords); }

// Division by 1, 2 or 4 is exact, so the only rounding is that of pi itself, toward zero.
void pi_over(mpfr_ptr r, unsigned long d) {
  mpfr_const_pi(r, MPFR_RNDZ);
  mpfr_div_ui(r, r, d, MPFR_RNDZ);  // exact division by a power of two
}
void log_of(mpfr_ptr r, unsigned long v) {
  mpfr_set_ui(r, v, MPFR_RNDN);
  mpfr_log(r, r, MPFR_RNDZ);
}
// 0.5 and 0.25 are exact doubles, so only atan rounds.
void atan_of(mpfr_ptr r, double v) {
  mpfr_set_d(r, v, MPFR_RNDN);
  mpfr_atan(r, r, MPFR_RNDZ);
}

TEST(ConstantTables, EveryWordIsTheTruncatedValue) {
  widen_mpfr_range();
  struct Case {
    const char *name;
    const uint64_t *table;
    bool fixed;
    Compute f;
  } cases[] = {
      {"pi", tables::pi, false, [](mpfr_ptr r) { pi_over(r, 1); }},
      {"pih", tables::pih, false, [](mpfr_ptr r) { pi_over(r, 2); }},
      {"piq", tables::piq, false, [](mpfr_ptr r) { pi_over(r, 4); }},
      {"e", tables::e, false,
       [](mpfr_ptr r) {
         mpfr_set_ui(r, 1, MPFR_RNDN);
         mpfr_exp(r, r, MPFR_RNDZ);
       }},
      {"ln10", tables::ln10, false, [](mpfr_ptr r) { log_of(r, 10); }},
      {"morvel_ln2", tables::morvel_ln2, false, [](mpfr_ptr r) { mpfr_const_log2(r, MPFR_RNDZ); }},
      {"atan_h", tables::atan_h, false, [](mpfr_ptr r) { atan_of(r, 0.5); }},
      {"atan_q", tables::atan_q, false, [](mpfr_ptr r) { atan_of(r, 0.25); }},
      {"ln2", tables::ln2, true, [](mpfr_ptr r) { mpfr_const_log2(r, MPFR_RNDZ); }},
      {"ln_10", tables::ln_10, true, [](mpfr_ptr r) { log_of(r, 10); }},
      {"log_2_10", tables::log_2_10, true,
       [](mpfr_ptr r) {
         mpfr_set_ui(r, 10, MPFR_RNDN);
         mpfr_log2(r, r, MPFR_RNDZ);
       }},
      {"log_10_2", tables::log_10_2, true,
       [](mpfr_ptr r) {
         mpfr_set_ui(r, 2, MPFR_RNDN);
         mpfr_log10(r, r, MPFR_RNDZ);
       }},
  };
  // Every word of every table is compared, stopping at the first mismatch with the table's name
  // and the word's index.
  for (const Case &c : cases) {
    const Words want = c.fixed ? fixed_form(c.f) : number_form(c.f);
    const Words got = words_of(c.table);
    for (int64_t i = 0; i < lumval::kTableWords; ++i) {
      ASSERT_EQ(got[i], want[i]) << c.name << " word " << i;
    }
  }
}

TEST(ConstantTables, GammaCarriesItsOneDifferentWord) {
  widen_mpfr_range();
  const Words want = number_form([](mpfr_ptr r) { mpfr_const_euler(r, MPFR_RNDZ); });
  const Words got = words_of(tables::gamma);
  for (int64_t i = 0; i < lumval::kTableWords; ++i) {
    // Word 1023 is the one place this table departs from the truncated expansion; it is checked on
    // its own below.
    if (i == 1023) continue;
    ASSERT_EQ(got[i], want[i]) << "gamma word " << i;
  }
  EXPECT_EQ(want[1023], 0x3E3EC575A446B65Full);  // the truncated expansion
  EXPECT_EQ(got[1023], 0x3E3EC575A446B669ull);   // ten above it
}

// ---- morvel_float_ctolv ------------------------------------------------------

TEST(Ctolv, EveryNameSelectsItsTable) {
  struct Case {
    const char *name;
    const uint64_t *table;
  } cases[] = {
      {"PI", tables::pi},          {"pi", tables::pi},          {"E", tables::e},           {"e", tables::e},
      {"NAPIER", tables::e},       {"napier", tables::e},       {"LN10", tables::ln10},     {"ln10", tables::ln10},
      {"LN2", tables::morvel_ln2}, {"ln2", tables::morvel_ln2}, {"atan_h", tables::atan_h}, {"atan_q", tables::atan_q},
      {"G", tables::gamma},        {"g", tables::gamma},
  };
  // One junk word past the table: precision 1024 must write exactly n+1 words, the last being the
  // table's zero word.
  for (const Case &c : cases) {
    Words d(lumval::kTableWords + 1, kJunk);
    morvel_float_ctolv(c.name, d.data(), 1024);
    EXPECT_EQ(d.back(), kJunk) << c.name;
    d.pop_back();
    EXPECT_EQ(d, words_of(c.table)) << c.name;
    EXPECT_EQ(d[1024], 0u) << c.name;
  }
}

TEST(Ctolv, PrecisionDecidesHowManyWords) {
  struct Case {
    const char *name;
    int64_t n;
    Words words;  // the words written; the rest keep their old contents
  } cases[] = {
      {"pi", 0, {0x4000000000000000ull}},
      {"pi", 1, {0x4000000000000000ull, 0x921FB54442D18469ull}},
      {"NAPIER", 1, {0x4000000000000000ull, 0x5BF0A8B145769535ull}},
      {"G", 2, {0x3FFFFFFFFFFFFFFEull, 0x2788CFC6FB618F49ull, tables::gamma[2]}},
      {"pi", -1, {}},
      {"e", -7, {}},
  };
  // Every word past the expected ones must keep its junk, so a negative precision shows as eight
  // untouched words.
  for (const Case &c : cases) {
    Words d(8, kJunk);
    morvel_float_ctolv(c.name, d.data(), c.n);
    for (size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ(d[i], i < c.words.size() ? c.words[i] : kJunk) << c.name << " n=" << c.n << " word " << i;
    }
  }
  Words g(1024);
  morvel_float_ctolv("g", g.data(), 1023);
  // Precision 1023 copies the table's altered last gamma word as it stands.
  EXPECT_EQ(g[1023], 0x3E3EC575A446B669ull);
}

TEST(Ctolv, PrecisionBeyondTheTableContinuesWithZeros) {
  Words d(1200, kJunk);
  // Precision 1100 runs past the table: words below kTableWords come from it, the rest up to word
  // 1100 are zero, and word 1101 stays untouched.
  morvel_float_ctolv("ln10", d.data(), 1100);
  for (int64_t i = 0; i < lumval::kTableWords; ++i) ASSERT_EQ(d[i], tables::ln10[i]) << i;
  for (int64_t i = lumval::kTableWords; i <= 1100; ++i) ASSERT_EQ(d[i], 0u) << i;
  EXPECT_EQ(d[1101], kJunk);
}

TEST(Ctolv, UnknownNameEndsTheProcess) {
  struct Case {
    std::string name;
    int64_t n;
  } cases[] = {{"Pi", 2},   {"pI", 2},    {" pi", 2}, {"pi ", 2}, {"", 2},   {"Napier", 2},
               {"PI\t", 1}, {"gamma", 3}, {"p", 3},   {"ln", 0},  {"Pi", -1}};
  for (const Case &c : cases) {
    // Runs in a child process because the call ends the process; the test reads the exit status
    // and both output streams.
    const ChildResult r = run_in_child([&] {
      uint64_t d[4];
      morvel_float_ctolv(c.name.c_str(), d, c.n);
    });
    // Case variants, padding, prefixes and the empty name are all rejected. This holds even at
    // precision -1, where nothing would be written.
    EXPECT_TRUE(r.exited) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "Unkown constant: #" + c.name + "\n");
    EXPECT_EQ(r.out, "") << c.name;
  }
}

// The status-returning lookup behind morvel_float_ctolv: every name the
// messages list selects the table ctolv copies; anything else is no name, also
// a name's prefix or extension (the length bounds the comparison).
TEST(ConstantTable, LookupWithoutEndingTheProcess) {
  // kConstantNames separates names by ", ". Each piece is looked up with its exact length and must
  // give a table, and ctolv must copy that same table.
  std::string names = lumval::detail::kConstantNames;
  size_t listed = 0;
  for (size_t start = 0; start < names.size(); ++listed) {
    size_t end = names.find(", ", start);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    start = end + 2;
    const uint64_t *table = lumval::detail::constant_table(name.data(), name.size());
    ASSERT_NE(table, nullptr) << name;
    Words d(4);
    morvel_float_ctolv(name.c_str(), d.data(), 3);
    EXPECT_EQ(d, Words(table, table + 4)) << name;
  }
  // The list holds exactly 14 names, as many as EveryNameSelectsItsTable checks.
  EXPECT_EQ(listed, 14u);
  struct Case {
    const char *text;
    size_t length;
    const uint64_t *table;
  } cases[] = {
      {"pix", 2, tables::pi}, {"NAPIER!", 6, tables::e}, {"pi", 1, nullptr},  {"", 0, nullptr},
      {"Pi", 2, nullptr},     {"pi ", 3, nullptr},       {"g\0", 2, nullptr},
  };
  // Only the given length is compared: "pix" with 2 is pi and "NAPIER!" with 6 is NAPIER. "pi"
  // with 1 is a bare prefix, and "g\0" with 2 counts the NUL as a character, so neither of these
  // matches.
  for (const Case &c : cases) EXPECT_EQ(lumval::detail::constant_table(c.text, c.length), c.table) << c.text;
}

}  // namespace
