// The four rounding functions: a truncated number and its guard word.
#include <gtest/gtest.h>

#include "lumval.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

// The exponent word of a number in [1, 2). The mantissa words hold the fraction below the leading
// one: num(2, kOne, {kHalf}) is 1.5.
constexpr uint64_t kOne = 0x3FFFFFFFFFFFFFFFull;
constexpr uint64_t kHalf = 0x8000000000000000ull;
constexpr uint64_t kOnes = ~0ull;
// The largest finite exponent word. A carry out of the mantissa at this exponent reaches kInf, the
// infinity's exponent word.
constexpr uint64_t kMaxExp = 0x7FFFFFFFFFFFFFFEull;

using RoundFn = void (*)(uint64_t *, uint64_t, int64_t);

struct Named {
  RoundFn fn;
  const char *name;
};
constexpr Named kNear{morvel_float_round_near, "near"};
constexpr Named kPlus{morvel_float_round_plus, "plus"};
constexpr Named kMinus{morvel_float_round_minus, "minus"};
constexpr Named kChop{morvel_float_round_chop, "chop"};

// g is the guard word, the part cut off below the last mantissa word as a 64-bit fraction of one
// unit. kHalf is exactly half a unit. kOnes is reserved and is read as lying above c by more than
// zero and less than two units.
struct Case {
  Named f;
  uint64_t g;
  Words in, out;
};

// Each case rounds a copy of its input in place. n counts the mantissa words only, so a three-word
// vector is rounded at n = 2.
void run(const std::vector<Case> &cases) {
  for (const Case &k : cases) {
    Words c = k.in;
    const int64_t n = static_cast<int64_t>(c.size()) - 1;
    k.f.fn(c.data(), k.g, n);
    EXPECT_EQ(hex(c), hex(k.out)) << k.f.name << " g=" << std::hex << k.g << " in " << hex(k.in);
  }
}

// A zero guard means the words are exact, so every direction leaves every word as it was. This
// includes zeros with nonzero mantissa words, infinities with stray words and the largest
// exponent.
TEST(Rounding, ZeroGuardChangesNothing) {
  const Words values[] = {
      num(2, kOne, {1, 2}),     num(2, kSign | kOne, {kOnes, kOnes}), num(2, 0, {3, 4}),
      num(2, kSign, {5, 6}),    num(2, kInf, {kOnes, kOnes}),         num(2, kSign | kInf, {7, 8}),
      num(1, kMaxExp, {kOnes}),
  };
  std::vector<Case> cases;
  for (const Words &v : values) {
    for (Named f : {kNear, kPlus, kMinus, kChop}) cases.push_back({f, 0, v, v});
  }
  run(cases);
}

// Ties go to an even last word whatever the sign: {9, 0x11} with kHalf becomes {9, 0x12}. A guard
// one above or one below kHalf breaks the tie. The reserved kOnes adds one unit only. A tie on an
// all-ones mantissa carries into the exponent word.
TEST(Rounding, ToNearestTiesToEven) {
  const Words even = num(2, kOne, {9, 0x10}), odd = num(2, kOne, {9, 0x11});
  const Words neven = num(2, kSign | kOne, {9, 0x10}), nodd = num(2, kSign | kOne, {9, 0x11});
  run({
      {kNear, kHalf, even, even},
      {kNear, kHalf, odd, num(2, kOne, {9, 0x12})},
      {kNear, kHalf, nodd, num(2, kSign | kOne, {9, 0x12})},  // magnitude, whatever the sign
      {kNear, kHalf, neven, neven},
      {kNear, kHalf + 1, even, num(2, kOne, {9, 0x11})},
      {kNear, kHalf + 1, neven, num(2, kSign | kOne, {9, 0x11})},
      {kNear, kHalf - 1, odd, odd},
      {kNear, 1, odd, odd},
      {kNear, kOnes, even, num(2, kOne, {9, 0x11})},                           // the reserved value: one unit only
      {kNear, kHalf, num(2, kOne, {kOnes, kOnes}), num(2, kOne + 1, {0, 0})},  // odd: the tie carries
      {kNear, kHalf + 5, num(2, kOne, {kOnes, kOnes}), num(2, kOne + 1, {0, 0})},
  });
}

// Toward +inf grows positive magnitudes and toward -inf grows negative ones. Any guard from 1 to
// kOnes - 1 adds one unit, while kOnes adds two, carrying across words: {7, kOnes - 1} becomes {8,
// 0}.
TEST(Rounding, DirectedFollowTheSign) {
  const Words pos = num(3, kOne, {1, 2, 3}), neg = num(3, kSign | kOne, {1, 2, 3});
  std::vector<Case> cases = {
      {kPlus, 1, pos, num(3, kOne, {1, 2, 4})},
      {kPlus, kHalf, pos, num(3, kOne, {1, 2, 4})},
      {kPlus, kOnes - 1, pos, num(3, kOne, {1, 2, 4})},
      {kPlus, kOnes, pos, num(3, kOne, {1, 2, 5})},  // the reserved value: two units
      {kMinus, 1, neg, num(3, kSign | kOne, {1, 2, 4})},
      {kMinus, kOnes, neg, num(3, kSign | kOne, {1, 2, 5})},
      {kPlus, kOnes, num(2, kOne, {7, kOnes - 1}), num(2, kOne, {8, 0})},  // two units carry
      {kPlus, kOnes, num(2, kOne, {7, kOnes}), num(2, kOne, {8, 1})},
  };
  // For every guard, the direction that shrinks the magnitude leaves the words unchanged, and so
  // does chop.
  for (uint64_t g : {uint64_t{1}, kHalf, kHalf + 1, kOnes - 1, kOnes}) {
    cases.push_back({kPlus, g, neg, neg});  // toward +inf never grows a negative magnitude
    cases.push_back({kMinus, g, pos, pos});
    cases.push_back({kChop, g, pos, pos});
    cases.push_back({kChop, g, neg, neg});
  }
  run(cases);
}

// Rounding away from a zero gives exponent word 1 with the mantissa words cleared, the smallest
// magnitude of that sign. A kOnes guard adds a second unit there. To nearest reads the parity of
// the zero's own last word: 7 rounds up on a tie and 8 stays.
TEST(Rounding, SignedZeros) {
  run({
      {kPlus, 1, num(3, 0, {5, 6, 7}), num(3, 1, {0, 0, 0})},  // the smallest positive number
      {kPlus, kOnes, num(3, 0, {5, 6, 7}), num(3, 1, {0, 0, 1})},
      {kPlus, kHalf, num(3, kSign, {5, 6, 7}), num(3, kSign, {5, 6, 7})},  // -0 stays -0
      {kMinus, 1, num(3, kSign, {5, 6, 7}), num(3, kSign | 1, {0, 0, 0})},
      {kMinus, kOnes, num(3, kSign, {5, 6, 7}), num(3, kSign | 1, {0, 0, 1})},
      {kMinus, kHalf, num(3, 0, {5, 6, 7}), num(3, 0, {5, 6, 7})},
      {kNear, kHalf + 1, num(3, 0, {5, 6, 7}), num(3, 1, {0, 0, 0})},
      {kNear, kHalf + 1, num(3, kSign, {5, 6, 7}), num(3, kSign | 1, {0, 0, 0})},
      {kNear, kHalf, num(3, 0, {5, 6, 7}), num(3, 1, {0, 0, 0})},  // word n is odd
      {kNear, kHalf, num(3, 0, {5, 6, 8}), num(3, 0, {5, 6, 8})},
  });
}

// A carry out of an all-ones mantissa clears it and adds one to the exponent word. From kMaxExp
// that gives kInf. An infinity's words take the units like any mantissa: a carry out of them is
// dropped and the exponent word kept.
TEST(Rounding, CarryIntoExponentAndInfinity) {
  run({
      // 1.11...1 x 2^e + one unit = 1.0 x 2^(e+1)
      {kPlus, 1, num(3, kOne, {kOnes, kOnes, kOnes}), num(3, kOne + 1, {0, 0, 0})},
      {kMinus, 1, num(3, kSign | kOne, {kOnes, kOnes, kOnes}), num(3, kSign | (kOne + 1), {0, 0, 0})},
      {kNear, kHalf + 1, num(3, 5, {kOnes, kOnes, kOnes}), num(3, 6, {0, 0, 0})},
      {kPlus, 1, num(3, kOne, {4, kOnes, kOnes}), num(3, kOne, {5, 0, 0})},
      // the largest finite magnitude becomes an infinity of its sign
      {kPlus, 1, num(2, kMaxExp, {kOnes, kOnes}), num(2, kInf, {0, 0})},
      {kMinus, kOnes, num(2, kSign | kMaxExp, {kOnes, kOnes}), num(2, kSign | kInf, {0, 1})},  // two units
      {kNear, kOnes, num(2, kMaxExp, {kOnes, kOnes}), num(2, kInf, {0, 0})},
      // an infinity stays an infinity of its sign, whatever its words hold
      {kPlus, 1, num(2, kInf, {kOnes, kOnes}), num(2, kInf, {0, 0})},
      {kMinus, kOnes, num(2, kSign | kInf, {kOnes, kOnes}), num(2, kSign | kInf, {0, 1})},
      {kNear, kHalf + 1, num(2, kInf, {5, 6}), num(2, kInf, {5, 7})},
      {kNear, kHalf + 1, num(2, kSign | kInf, {kOnes, kOnes}), num(2, kSign | kInf, {0, 0})},
  });
}

// One mantissa word, the smallest precision. At -kMaxExp with {kOnes}, the two units of kOnes
// carry into -inf and leave {1}.
TEST(Rounding, SingleMantissaWord) {
  run({
      {kNear, kHalf, num(1, kOne, {1}), num(1, kOne, {2})},
      {kNear, kHalf, num(1, kOne, {2}), num(1, kOne, {2})},
      {kNear, kHalf + 1, num(1, kOne, {kOnes}), num(1, kOne + 1, {0})},
      {kPlus, kOnes, num(1, kOne, {kOnes - 1}), num(1, kOne + 1, {0})},
      {kPlus, kOnes, num(1, 0, {9}), num(1, 1, {1})},
      {kMinus, 1, num(1, kSign, {9}), num(1, kSign | 1, {0})},
      {kMinus, kOnes, num(1, kSign | kMaxExp, {kOnes}), num(1, kSign | kInf, {1})},
      {kChop, kOnes, num(1, kOne, {3}), num(1, kOne, {3})},
      {kPlus, 1, num(1, kInf, {kOnes}), num(1, kInf, {0})},
  });
}

// Rounding a truncated value with its exact guard word gives MPFR's correctly
// rounded value in all four directions.
TEST(Rounding, MatchesMpfrFromExactGuard) {
  // Each value is n words followed by three random low words. cut() splits it into the n-word
  // truncation and its guard.
  Rng rng(77);
  for (int64_t n : {1, 2, 5}) {
    Mp exact(bits(n) + 192), r(bits(n));
    for (int i = 0; i < 400; ++i) {
      // a value of 64n+129 bits: truncation to n words leaves up to 128 bits
      Words hi = random_number(rng, n, -4, 4);
      Words lo(3);
      random_mantissa(rng, lo.data(), 3);
      // Every fifth case makes the first low word a half. Every tenth case also clears the words
      // below it, an exact tie.
      if (i % 5 == 0) lo[0] = kHalf;  // ties
      if (i % 5 == 0 && i % 2 == 0) lo[1] = lo[2] = 0;
      // the number followed by the three low words: a number of n+3 words
      Words wide = hi;
      wide.insert(wide.end(), lo.begin(), lo.end());
      to_mpfr(exact, wide.data(), n + 3);
      const Cut k = cut(exact, n);
      ASSERT_EQ(hex(k.c), hex(hi));
      const struct {
        Named f;
        mpfr_rnd_t mode;
      } modes[] = {{kChop, MPFR_RNDZ}, {kNear, MPFR_RNDN}, {kPlus, MPFR_RNDU}, {kMinus, MPFR_RNDD}};
      for (const auto &m : modes) {
        Words c = k.c;
        // An exact guard equal to kOnes would read as the reserved value, so it is passed as kOnes
        // - 1.
        const uint64_t g = k.guard() == kOnes ? kOnes - 1 : k.guard();  // as the exact kernels return it
        m.f.fn(c.data(), g, n);
        // Chop, near, plus and minus are compared with MPFR's toward-zero, to-nearest-even, upward
        // and downward rounding of the wide value.
        mpfr_set(r, exact, m.mode);
        EXPECT_EQ(hex(c), hex(from_mpfr(r, n))) << m.f.name << " " << hex(hi) << " g " << k.guard();
      }
    }
  }
}

}  // namespace
