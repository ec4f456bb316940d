// Conversions between numbers and IEEE doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

// All 64 bits set; the cases use it for the trailing words of infinity's expected form and for
// all-ones mantissa words.
constexpr uint64_t kOnes = ~0ull;
// Fills destination words, so any word the conversion writes where it should not shows up as a
// changed value.
constexpr uint64_t kJunk = 0xDEADBEEFDEADBEEFull;

// Reinterprets the 64 bits as a double with no numeric conversion; it undoes bits_of, so cases can
// name exact encodings such as subnormals.
double double_of(uint64_t b) { return std::bit_cast<double>(b); }

TEST(Dtolv, EveryClass) {
  // The destination holds words 0..n, so each case lists n + 1 = 4 expected words.
  const int64_t n = 3;
  struct Case {
    uint64_t bits;
    // Word 0 holds the sign in bit 63 and the exponent offset from 0x3FFFFFFFFFFFFFFF. For
    // example, 1.0 gives that value, 0.5 gives one less, and -2.0 gives 0x4000000000000000 with
    // the sign set. The next words hold the fraction below the leading one, so 1.5 gives
    // 0x8000000000000000.
    Words words;
  } cases[] = {
      {bits_of(1.0), {0x3FFFFFFFFFFFFFFFull, 0, 0, 0}},
      {bits_of(-2.0), {0xC000000000000000ull, 0, 0, 0}},
      {bits_of(0.5), {0x3FFFFFFFFFFFFFFEull, 0, 0, 0}},
      {bits_of(1.5), {0x3FFFFFFFFFFFFFFFull, 0x8000000000000000ull, 0, 0}},
      {bits_of(0.0), {0, 0, 0, 0}},
      {bits_of(-0.0), {0x8000000000000000ull, 0, 0, 0}},
      {1, {0x3FFFFFFFFFFFFBCDull, 0, 0, 0}},                                          // 2^-1074
      {0x8000000000000003ull, {0xBFFFFFFFFFFFFBCEull, 0x8000000000000000ull, 0, 0}},  // -3 * 2^-1074
      {0x000FFFFFFFFFFFFFull, {0x3FFFFFFFFFFFFC00ull, 0xFFFFFFFFFFFFE000ull, 0, 0}},  // largest subnormal
      {0x0010000000000000ull, {0x3FFFFFFFFFFFFC01ull, 0, 0, 0}},                      // smallest normal
      {0x7FEFFFFFFFFFFFFFull, {0x40000000000003FEull, 0xFFFFFFFFFFFFF000ull, 0, 0}},  // largest finite
      {0x7FF0000000000000ull, {0x7FFFFFFFFFFFFFFFull, kOnes, kOnes, kOnes}},
      {0xFFF0000000000000ull, {0xFFFFFFFFFFFFFFFFull, kOnes, kOnes, kOnes}},
  };
  for (const Case &c : cases) {
    // Word n+1 is a guard that must keep kJunk; popping it leaves exactly the n + 1 words the call
    // may write.
    Words d(n + 2, kJunk);
    morvel_float_dtolv(double_of(c.bits), d.data(), n);
    EXPECT_EQ(d[n + 1], kJunk);
    d.pop_back();
    EXPECT_EQ(d, c.words) << std::hex << c.bits;
  }
}

TEST(Dtolv, NanWarnsAndLeavesDestination) {
  // A quiet NaN, a negative NaN with only the lowest fraction bit set, and one with every fraction
  // bit set: sign and payload must not matter.
  for (uint64_t nan : {0x7FF8000000000000ull, 0xFFF0000000000001ull, 0x7FFFFFFFFFFFFFFFull}) {
    const ChildResult r = run_in_child([&] {
      uint64_t d[3] = {kJunk, kJunk, kJunk};
      morvel_float_dtolv(double_of(nan), d, 2);
      // The second call shows the warning comes once per call, not once per process.
      morvel_float_dtolv(double_of(nan), d, 2);
      // the process goes on; report a touched destination through the status
      if (d[0] != kJunk || d[1] != kJunk || d[2] != kJunk) std::_Exit(3);
    });
    EXPECT_TRUE(r.exited);
    // Status 0 means neither call ended the process and the destination check never exited with 3.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "Warning: Can't convert NaN to a lumval number.\n"
              "Warning: Can't convert NaN to a lumval number.\n");
    EXPECT_EQ(r.out, "");
  }
}

// At precision 0 only word 0 is written; at -1 nothing is, not even word 0.
TEST(Dtolv, LowPrecisionsStayInsideTheDestination) {
  uint64_t d[3] = {kJunk, kJunk, kJunk};
  morvel_float_dtolv(1.5, d, 0);
  EXPECT_EQ(d[0], 0x3FFFFFFFFFFFFFFFull);
  EXPECT_EQ(d[1], kJunk);
  morvel_float_dtolv(1.5, d + 2, -1);
  EXPECT_EQ(d[2], kJunk);
}

// Every double class survives the way there and back, at any precision.
TEST(Dtolv, RoundTrip) {
  Rng rng(3);
  std::vector<uint64_t> doubles = {0,
                                   kSign,
                                   1,
                                   kSign | 1,
                                   0x000FFFFFFFFFFFFFull,
                                   0x0010000000000000ull,
                                   0x7FEFFFFFFFFFFFFFull,
                                   0x7FF0000000000000ull,
                                   0xFFF0000000000000ull,
                                   bits_of(1.0),
                                   bits_of(-0.1)};
  for (int i = 0; i < 3000; ++i) {
    uint64_t b = rng();
    // The mask clears the exponent field and keeps sign and fraction, so every third draw is a
    // subnormal or a signed zero.
    if (i % 3 == 0) b &= 0x800FFFFFFFFFFFFFull;                          // subnormal (or zero)
    // Skips only unmasked draws with an all-ones exponent; the infinities are already in the fixed
    // list.
    if ((b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) continue;  // NaN or infinity
    doubles.push_back(b);
  }
  // n = 1 already gives 64 fraction bits, more than a double's 52.
  for (int64_t n : {1, 2, 7}) {
    Words d(n + 1);
    for (uint64_t b : doubles) {
      morvel_float_dtolv(double_of(b), d.data(), n);
      ASSERT_EQ(bits_of(morvel_float_lvtod(d.data())), b) << std::hex << b << " n=" << n;
    }
  }
}

// The number with unbiased exponent e, mantissa word 1 m and further words.
Words number(bool neg, int64_t e, uint64_t m, uint64_t rest = 0) {
  // Exponent word is kBias + e with the sign ORed in. At precision 3 the mantissa words are m,
  // rest, rest. Bit k of word 1 weighs 2^-(64-k), so m = 0x800 adds 2^-53, half a unit of 1.0.
  return num(3, static_cast<uint64_t>(static_cast<int64_t>(kBias) + e) | (neg ? kSign : 0), {m, rest, rest});
}

TEST(Lvtod, RoundingBoundaries) {
  // 2^-1074 and 2^-1022: the smallest subnormal and the smallest normal double.
  const double dmin_sub = double_of(1), dmin_norm = double_of(0x0010000000000000ull);
  const double dmax = double_of(0x7FEFFFFFFFFFFFFFull), inf = std::numeric_limits<double>::infinity();
  struct Case {
    Words x;
    uint64_t bits;
  } cases[] = {
      {number(false, 0, 0x800), bits_of(1.0 + 0x1p-52)},        // a half goes up
      {number(true, 0, 0x800), bits_of(-1.0 - 0x1p-52)},        // ... away from zero
      {number(false, 0, 0x7FF, kOnes), bits_of(1.0)},           // below a half: down
      {number(false, 0, 0xFFFFFFFFFFFFF800ull), bits_of(2.0)},  // carry into the exponent
      {number(false, 1023, 0xFFFFFFFFFFFFF7FFull, kOnes), bits_of(dmax)},
      {number(false, 1023, 0xFFFFFFFFFFFFF800ull), bits_of(inf)},
      {number(true, 1023, 0xFFFFFFFFFFFFF800ull), bits_of(-inf)},
      {number(false, 1024, 0), bits_of(inf)},
      {num(3, kInf, {1, 2, 3}), bits_of(inf)},
      {num(3, kSign | kInf), bits_of(-inf)},
      {number(false, -1022, 0), bits_of(dmin_norm)},
      {number(false, -1023, 0), 0x0008000000000000ull},                   // exact subnormal
      {number(false, -1023, 1), 0x0008000000000000ull},                   // low 12 bits ignored
      {number(false, -1023, 0x1000), 0x0008000000000001ull},              // a dropped one rounds up
      {number(true, -1023, 0xFFFFFFFFFFFFF000ull), bits_of(-dmin_norm)},  // up to the smallest normal
      {number(false, -1074, 0), bits_of(dmin_sub)},
      {number(false, -1074, 0x1000), 0x2},
      {number(false, -1074, 0xFFFFFFFFFFFFFFFFull), 0x2},
      {number(false, -1075, 0x8000000000000000ull), 0},  // 1.5 * 2^-1075
      {number(true, -1075, 0x8000000000000000ull), kSign},
      {number(true, -5000, 0), kSign},
      {num(3, 0, {kOnes, kOnes, kOnes}), 0},
      {num(3, kSign, {kOnes}), kSign},
  };
  // Bit patterns are compared so that the sign of zero and of infinity count.
  for (const Case &c : cases) EXPECT_EQ(bits_of(morvel_float_lvtod(c.x.data())), c.bits) << hex(c.x);
}

// The rule as a statement about values: from the number cut to its first
// mantissa word, the nearest double with halves away from zero in the normal
// range; in the subnormal range the value cut to 53 bits and rounded away from
// zero to a multiple of 2^-1074; magnitudes below 2^-1074 give zero.
double reference(const Words &x) {
  // Only precision 1 is passed in, which is the cut to the first mantissa word; d1 and d2 are wide
  // enough to hold the differences.
  Mp v(65), lo(53), hi(53), d1(200), d2(200);
  to_mpfr(v, x.data(), 1);
  if (mpfr_zero_p(v) || mpfr_inf_p(v)) return mpfr_get_d(v, MPFR_RNDN);
  // MPFR keeps the value in [2^(E-1), 2^E), so e is the usual binary exponent: 1.0 gives 0.
  const long e = mpfr_get_exp(v) - 1;
  const double sign = mpfr_signbit(v) ? -1.0 : 1.0;
  if (e < -1074) return sign * 0.0;
  // Example: e = -1074 with 0x1000 is (1 + 2^-52) 2^-1074. Scaled by 2^1074 and rounded away from
  // zero it becomes 2, giving bits 0x2.
  if (e < -1022) {
    mpfr_set(lo, v, MPFR_RNDZ);
    mpfr_mul_2si(lo, lo, 1074, MPFR_RNDN);  // exact
    mpfr_rint(lo, lo, MPFR_RNDA);
    mpfr_mul_2si(lo, lo, -1074, MPFR_RNDN);
    return mpfr_get_d(lo, MPFR_RNDN);
  }
  // lo and hi are the 53-bit neighbours toward and away from zero; both equal v when v fits.
  mpfr_set(lo, v, MPFR_RNDZ);
  mpfr_set(hi, v, MPFR_RNDA);
  mpfr_sub(d1, v, lo, MPFR_RNDN);
  mpfr_sub(d2, hi, v, MPFR_RNDN);
  mpfr_abs(d1, d1, MPFR_RNDN);
  mpfr_abs(d2, d2, MPFR_RNDN);
  // A tie, with equal distances, picks hi, so halves go away from zero.
  mpfr_srcptr pick = mpfr_cmp(d1, d2) >= 0 ? hi.get() : lo.get();
  // An exponent above 1024 means at least 2^1024. For example, (2 - 2^-53) 2^1023 rounds up to
  // 2^1024 and gives infinity.
  if (mpfr_get_exp(pick) > 1024) return sign * std::numeric_limits<double>::infinity();
  return mpfr_get_d(pick, MPFR_RNDN);
}

TEST(Lvtod, MatchesTheRuleOnRandomWords) {
  Rng rng(5);
  for (int i = 0; i < 20000; ++i) {
    // e runs over [-1090, 1029]: below the subnormals, through them, and past overflow.
    const int64_t e = static_cast<int64_t>(rng() % 2120) - 1090;
    uint64_t m = rng();
    // Every fourth draw puts bits 0-11, below the 52 kept fraction bits, at exactly half (every
    // eighth) or just under it.
    if (i % 4 == 0) m = (m & ~0xFFFull) | (i % 8 == 0 ? 0x800 : 0x7FF);
    // Top 52 bits set, so rounding up carries into the exponent.
    if (i % 16 == 1) m |= 0xFFFFFFFFFFFFF000ull;
    const Words x = number(rng() & 1, e, m, rng());
    const double want = reference(x);
    EXPECT_EQ(bits_of(morvel_float_lvtod(x.data())), bits_of(want)) << hex(x);
  }
}

}  // namespace
