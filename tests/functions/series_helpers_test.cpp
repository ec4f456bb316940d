// The series machinery: number/array conversions, the term counts and their
// tables, and the reciprocal table.
#include <gtest/gtest.h>

#include <cstdint>

#include "functions/taylor_tranc.h"
#include "lumval.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

// A word with all 64 bits set, used for runs of one bits in the expected arrays.
constexpr uint64_t kOnes = ~0ull;

// ---- number <-> array ----------------------------------------------------------

TEST(LumvalToArray, ShiftsTheSignificandByTheExponent) {
  // The same significand with opposite signs; each case checks the array against 1.mantissa
  // shifted by e bits, with the integer word first and the fraction words after.
  const Words x = num(4, kBias - 1, {0x8000000000000001ull, 0x1234ull, 0xF0ull, 0x77ull});
  const Words neg = num(4, kSign | (kBias - 1), {0x8000000000000001ull, 0x1234ull, 0xF0ull, 0x77ull});
  struct Case {
    int64_t e;
    Words want;
  };
  const int64_t w = 5;
  // Worked example for e = -1: 1.1b with fraction words 0x8000000000000001, 0x1234, ... becomes
  // 0.11b, so word 1 is 0xC000000000000000, and the low 1 of the first mantissa word moves into
  // the top of word 2 (0x800000000000091A); bits shifted past word w-1 are lost (0x77 becomes
  // 0x3B).
  const Case cases[] = {
      {-1, {0, 0xC000000000000000ull, 0x800000000000091Aull, 0x78ull, 0x3Bull}},
      {-64, {0, 1, 0x8000000000000001ull, 0x1234ull, 0xF0ull}},
      {-65, {0, 0, 0xC000000000000000ull, 0x800000000000091Aull, 0x78ull}},
      {-64 * (w - 1), {0, 0, 0, 0, 1}},
      {-64 * (w - 1) - 1, {0, 0, 0, 0, 0}},
      {-100000, {0, 0, 0, 0, 0}},
      {INT64_MIN, {0, 0, 0, 0, 0}},  // -e does not fit a signed word
      // exponents of 0 and above: the integer word modulo 2^64
      {0, {1, 0x8000000000000001ull, 0x1234ull, 0xF0ull, 0x77ull}},
      {3, {0xC, 0x8ull, 0x91A0ull, 0x780ull, 0x3B8ull}},
      {64, {0x8000000000000001ull, 0x1234ull, 0xF0ull, 0x77ull, 0}},
      {64 * w, {0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    Words dst(w, 0xDEAD), dst2(w, 0xBEEF);
    morvel_lumval_to_array(x.data(), c.e, dst.data(), w);
    morvel_lumval_to_array(neg.data(), c.e, dst2.data(), w);
    EXPECT_EQ(dst, c.want) << "e=" << c.e << " " << hex(dst);
    EXPECT_EQ(dst2, dst) << "the sign plays no part, e=" << c.e;
  }
}

// Checks that an exponent of 0 copies exactly the three mantissa words of a precision-3 number,
// after an integer word of 1, into a 4-word array.
TEST(LumvalToArray, ReadsNoMoreThanTheMantissaWordsItNeeds) {
  // x of precision w-1 exactly: an exponent of 0 reads x words 1 .. w-1
  const Words x = num(3, kBias, {1, 2, 3});
  Words dst(4);
  morvel_lumval_to_array(x.data(), 0, dst.data(), 4);
  EXPECT_EQ(dst, (Words{1, 1, 2, 3}));
}

// Each row is an integer word and two fraction words that are normalised in place to precision 2.
// For 3.5 = 1.11b x 2^1 the leading one becomes the exponent kBias + 1 and the bits after it fill
// the mantissa from the top.
TEST(ArrayToLumval, IntegerWordBecomesTheExponent) {
  struct Case {
    Words a, want;
  };
  const Case cases[] = {
      {{3, 0x8000000000000000ull, 0}, {kBias + 1, 0xC000000000000000ull, 0}},           // 3.5
      {{1, 0x1234, 0x5678}, {kBias, 0x1234, 0x5678}},                                   // fraction untouched
      {{2, 0, 1}, {kBias + 1, 0, 0}},                                                   // the last bit is cut
      {{0x7FFFFFFFFFFFFFFFull, kOnes, 0}, {kBias + 62, kOnes, 0xFFFFFFFFFFFFFFFCull}},  // p = 62
      {{0x8000000000000000ull, 0x5ull, 0}, {kBias + 63, 0, 0x000000000000000Aull}},     // top bit set: p = 63
      {{0, 0x4000000000000000ull, 3}, {kBias - 2, 0, 0xC}},                             // 0.25 + ..: normalised
      {{0, 0, 0x8000000000000000ull}, {kBias - 65, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},  // zero
  };
  for (const Case &c : cases) {
    Words a = c.a;
    morvel_array_to_lumval(a.data(), 2);
    EXPECT_EQ(a, c.want) << hex(c.a);
  }
}

// Random arrays of n+1 words, with the integer word shifted right by a random amount and kept
// nonzero, are checked against the exact MPFR value cut to n words.
TEST(ArrayToLumval, AgreesWithTheExactValueTruncated) {
  Rng rng(5);
  for (int i = 0; i < 200; ++i) {
    const int64_t n = 2 + static_cast<int64_t>(rng() % 6);
    Words a(n + 1);
    random_mantissa(rng, a.data(), n + 1);
    a[0] >>= rng() % 64;
    if (a[0] == 0) a[0] = 1;
    Mp v(64 * (n + 1) + 64);
    mpfr_set_ui(v, 0, MPFR_RNDN);
    // Horner from the last word: add a word, then divide by 2^64 before adding the next one, so
    // that v = a[0] + a[1]/2^64 + ... exactly.
    for (int64_t j = n; j >= 0; --j) {
      mpfr_add_ui(v, v, a[j], MPFR_RNDN);
      if (j > 0) mpfr_div_2ui(v, v, 64, MPFR_RNDN);
    }
    Words got = a;
    morvel_array_to_lumval(got.data(), n);
    EXPECT_EQ(got, cut(v, n).c) << hex(a);
  }
}

// The integer word of src is ignored; the result is 1 minus the fraction. {5, 0} gives an integer
// word of 1, and a fraction of 2^-192 gives 0 followed by three all-ones words.
TEST(TwosComplement, OneMinusTheFraction) {
  struct Case {
    Words src, want;
  };
  const Case cases[] = {
      {{7, 0x8000000000000000ull, 0, 0}, {0, 0x8000000000000000ull, 0, 0}},
      {{5, 0, 0, 0}, {1, 0, 0, 0}},
      {{0, 0, 0, 1}, {0, kOnes, kOnes, kOnes}},
      {{0, 0x5555555555555555ull, 0, 0x10}, {0, 0xAAAAAAAAAAAAAAAAull, kOnes, kOnes - 0xF}},
  };
  for (const Case &c : cases) {
    Words dst(4, 0xAB);
    morvel_array_2s_complement(c.src.data(), dst.data(), 4);
    EXPECT_EQ(dst, c.want) << hex(c.src);
    Words in_place = c.src;
    morvel_array_2s_complement(in_place.data(), in_place.data(), 4);
    EXPECT_EQ(in_place, c.want);
  }
}

// Each word takes the top bit of the next word as its new low bit: 0x8000000000000001 becomes 0x2
// | 1 = 0x3, and its own top bit is lost.
TEST(ShiftLeftOneBit, CarriesTopBitsDownwardAndDropsTheTop) {
  Words a = {0x8000000000000001ull, 0x8000000000000000ull, 0xC000000000000001ull};
  morvel_sll_onebit(a.data(), 3);
  EXPECT_EQ(a, (Words{0x3, 0x1, 0x8000000000000002ull}));
}

// ---- term counts ------------------------------------------------------------------

using Count = int64_t (*)(int64_t, int64_t);
// Pairs the table-backed term count with the rule that the table was filled from, so that the two
// can be compared.
struct Series {
  const char *name;
  Count lookup, rule;
  const lumval::func::TaylorTable *table;
};
const Series kSeries[] = {
    {"sin", morvel_taylor_tranc_sin, morvel_taylor_tranc_sin_calc, &lumval::func::taylor_sin},
    {"cos", morvel_taylor_tranc_cos, morvel_taylor_tranc_cos_calc, &lumval::func::taylor_cos},
    {"exp", morvel_taylor_tranc_exp, morvel_taylor_tranc_exp_calc, &lumval::func::taylor_exp},
    {"log", morvel_taylor_tranc_log, morvel_taylor_tranc_log_calc, &lumval::func::taylor_log},
    {"atan", morvel_taylor_tranc_atan, morvel_taylor_tranc_atan_calc, &lumval::func::taylor_atan},
};

TEST(TermCounts, EveryTableEntryIsItsRule) {
  for (const Series &s : kSeries) {
    for (int row = 0; row < lumval::func::kTaylorRows; ++row) {
      for (int col = 0; col < lumval::func::kTaylorColumns; ++col) {
        const int64_t m = row + 1, e = -(col + 1);
        // The log table holds 0 at m = 1, e = -32, where its rule gives 1; checked below.
        const int64_t want = (s.lookup == morvel_taylor_tranc_log && m == 1 && e == -32) ? 0 : s.rule(m, e);
        ASSERT_EQ((*s.table)[row][col], want) << s.name << " m=" << m << " e=" << e;
      }
    }
  }
  EXPECT_EQ(morvel_taylor_tranc_log_calc(1, -32), 1);
}

// Spot values for each series in the order of kSeries, at word counts 1 to 1023 and exponents down
// to -40.
TEST(TermCounts, CheckValues) {
  const int64_t args[][2] = {{1, -1},  {1, -2},   {1, -3},    {1, -32},  {2, -1},    {16, -1},
                             {16, -8}, {159, -1}, {159, -32}, {160, -1}, {1023, -40}};
  const int64_t want[5][11] = {
      {9, 8, 6, 1, 15, 81, 42, 561, 135, 565, 682},
      {9, 8, 7, 1, 16, 81, 42, 562, 135, 565, 682},
      {19, 17, 14, 2, 31, 160, 85, 1106, 270, 1112, 1364},
      {0, 30, 15, 0, 0, 0, 72, 0, 164, 0, 839},
      {0, 0, 14, 1, 0, 0, 72, 0, 163, 0, 839},
  };
  for (int s = 0; s < 5; ++s) {
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(kSeries[s].lookup(args[i][0], args[i][1]), want[s][i])
          << kSeries[s].name << " m=" << args[i][0] << " e=" << args[i][1];
    }
  }
  EXPECT_EQ(morvel_taylor_tranc_exp(1023, -1), 5666);
}

// The sine and cosine counts drop to 0 just below an exponent of -32m. The exponential counts are
// 0 from -64m-3, atan from -32m-2 and log from -32m.
TEST(TermCounts, ZeroBoundsAndTheWideExponentColumn) {
  for (int64_t m : {1, 2, 16, 159, 160, 1023}) {
    for (Count f : {morvel_taylor_tranc_sin, morvel_taylor_tranc_cos}) {
      EXPECT_EQ(f(m, -32 * m - 1), 0) << m;
      EXPECT_GT(f(m, -32 * m), 0) << m;
    }
    EXPECT_EQ(morvel_taylor_tranc_exp(m, -64 * m - 3), 0) << m;
    EXPECT_EQ(morvel_taylor_tranc_exp(m, -64 * m - 1000), 0) << m;
    EXPECT_EQ(morvel_taylor_tranc_atan(m, -32 * m - 2), 0) << m;
    EXPECT_EQ(morvel_taylor_tranc_log(m, -32 * m), 0) << m;
    EXPECT_GT(morvel_taylor_tranc_log(m, -32 * m + 1), m == 1 ? -1 : 0) << m;
  }
  // up to 159 words an exponent below -32 takes the count of -32; from 160
  // words on the rule sees the exponent itself
  for (const Series &s : kSeries) {
    EXPECT_EQ(s.lookup(100, -40), s.lookup(100, -32)) << s.name;
    EXPECT_EQ(s.lookup(160, -40), s.rule(160, -40)) << s.name;
  }
  EXPECT_LT(morvel_taylor_tranc_exp(160, -40), morvel_taylor_tranc_exp(160, -32));
}

// ---- reciprocal table ---------------------------------------------------------------

constexpr int64_t kRows = 500;

// Divides the fixed-point 1.0, with an integer word of 1, by d, giving the w-word array of 1/d
// that the table rows are compared with.
Words reciprocal_row(uint64_t d, int64_t w) {
  Words one(w, 0), q(w);
  one[0] = 1;
  int64_t fnz = 0;
  morvel_array_idiv(q.data(), one.data(), d, w, &fnz);
  return q;
}

Words row(const Words &table, int64_t i, int64_t w) {
  return Words(table.begin() + i * w, table.begin() + (i + 1) * w);
}

// Row i holds 1/(2i+1), so k = i+1 reaches it. init fills rows 0 to 498 and zeroes row 499.
// Calling invadd for k = 1 to 499 on a zeroed table must leave the same words.
TEST(ReciprocalTable, FilledInAdvanceOrOnUseGivesTheSameRows) {
  for (int64_t w : {4, 42}) {
    Words pre(kRows * w, 0x77), lazy(kRows * w, 0);
    morvel_init_reciprocal_table(pre.data(), w);
    EXPECT_EQ(row(pre, 0, w), reciprocal_row(1, w));
    EXPECT_EQ(row(pre, 499, w), Words(w, 0));
    Words p(w, 0);
    for (int64_t k = 1; k <= 499; ++k) morvel_invadd(p.data(), k, lazy.data(), 1, w);
    EXPECT_EQ(lazy, pre) << "w=" << w;
    for (int64_t i : {1, 2, 77, 498}) EXPECT_EQ(row(pre, i, w), reciprocal_row(2 * i + 1, w)) << i;
  }
}

// With sign 1, invadd adds row k-1 to p: {2, ...} plus row 0, which is 1.0, gives {3, ...}, and
// only that row is filled.
TEST(ReciprocalTable, InvaddOnAZeroTable) {
  const int64_t w = 5;
  Words table(kRows * w, 0);
  Words p = {2, 0x1234, 0, 0, 7};
  morvel_invadd(p.data(), 1, table.data(), 1, w);
  EXPECT_EQ(p, (Words{3, 0x1234, 0, 0, 7}));
  Words want(kRows * w, 0);
  want[0] = 1;
  EXPECT_EQ(table, want) << "only row 0 is set";

  // k = 2 fills row 1 and adds 1/3; a second call uses the stored row as it is
  p.assign(w, 0);
  morvel_invadd(p.data(), 2, table.data(), 1, w);
  EXPECT_EQ(p, reciprocal_row(3, w));
  EXPECT_EQ(row(table, 1, w), reciprocal_row(3, w));
  // This corrupts word 1 of the stored row 1/3; the next call adds 0x42, which shows that the row
  // is read back and not divided again.
  table[w + 1] = 0x42;  // a filled row is never divided again
  p.assign(w, 0);
  morvel_invadd(p.data(), 2, table.data(), 1, w);
  EXPECT_EQ(p[1], 0x42u);

  // a table word 0 of zero means uninitialised: the rows are cleared again
  table[0] = 0;
  p.assign(w, 0);
  morvel_invadd(p.data(), 2, table.data(), 1, w);
  EXPECT_EQ(p, reciprocal_row(3, w));
}

// k = 499 uses the last stored row, 1/997. k = 500 and k = 700 are divided each time, and row 499
// stays zero.
TEST(ReciprocalTable, RowsBeyondTheTableAreComputedAndNotStored) {
  const int64_t w = 6;
  Words table(kRows * w, 0);
  Words p(w, 0);
  morvel_invadd(p.data(), 499, table.data(), 1, w);
  EXPECT_EQ(p, reciprocal_row(997, w));
  EXPECT_EQ(row(table, 498, w), reciprocal_row(997, w));
  p.assign(w, 0);
  morvel_invadd(p.data(), 500, table.data(), 1, w);
  EXPECT_EQ(p, reciprocal_row(999, w));
  morvel_invadd(p.data(), 700, table.data(), 1, w);
  Words want = reciprocal_row(999, w), r1399 = reciprocal_row(1399, w);
  morvel_array_add(want.data(), want.data(), r1399.data(), w);
  EXPECT_EQ(p, want);
  EXPECT_EQ(row(table, 499, w), Words(w, 0));

  // 2k-1 above 2^63: k = 2^62 and the largest k
  for (int64_t k : {int64_t{1} << 62, INT64_MAX}) {
    p.assign(w, 0);
    morvel_invadd(p.data(), k, table.data(), 1, w);
    EXPECT_EQ(p, reciprocal_row(2 * static_cast<uint64_t>(k) - 1, w)) << k;
  }
}

// Any sign other than 1 sets p to the reciprocal minus p. From p = 0 that is 1/5 for k = 3. For k
// = 1, 1.0 - 0x1000 x 2^-64 leaves the integer word 0 and the fraction word 2^64 - 0x1000.
TEST(ReciprocalTable, OtherSignsSubtractFromTheReciprocal) {
  const int64_t w = 4;
  Words table(kRows * w, 0);
  for (int64_t sign : {0, -1, 2}) {
    Words p(w, 0);
    morvel_invadd(p.data(), 3, table.data(), sign, w);
    EXPECT_EQ(p, reciprocal_row(5, w)) << sign;
  }
  Words p = {0, 0x1000, 0, 0};
  morvel_invadd(p.data(), 1, table.data(), -1, w);
  EXPECT_EQ(p, (Words{0, kOnes - 0x1000 + 1, 0, 0}));
}

}  // namespace
