// Multiplication and division of a number by a 64-bit integer.
#include <gtest/gtest.h>

#include "lumval.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

// Exponent word of the value 1. The worked cases bear this out: 3 = 1.5 * 2^1 becomes exponent
// kOne + 1 with fraction word kHalfWord, so mantissa words hold the fraction below an implicit
// leading one.
constexpr uint64_t kOne = 0x3FFFFFFFFFFFFFFFull;
// Top bit of a fraction word, worth one half of the word above.
constexpr uint64_t kHalfWord = 0x8000000000000000ull;
// Alternating-bit fraction word. 1/3 = 1.0101... * 2^-2, so it fills every fraction word and the
// guard of 1 / 3.
constexpr uint64_t k5 = 0x5555555555555555ull;

// Selects morvel_float_imul or morvel_float_idiv for a case.
enum class Op { mul, div };

// One hand-checked case: operand words a at precision n, integer k, expected words c and expected
// returned guard g.
struct Worked {
  Op op;
  int64_t n;
  Words a;
  int64_t k;
  Words c;  // the expected words; for a special result only c[0] is compared
  uint64_t g;
  // Set for zero, infinity or signed-zero results, where the call writes only the exponent word.
  bool special;
};

// Example trace for the third case: (1 + 2^-128) * 3 = 1.5 * 2^1 + 1.5 * 2^-127. That gives
// fraction words kHalfWord and 1, and the leftover half unit shifts out as guard kHalfWord. For
// INT64_MIN, 1 * -2^63 gives exponent kOne + 63 = 0x400000000000003E, with the sign set.
TEST(IntMulDiv, WorkedValues) {
  const uint64_t top = 0x7FFFFFFFFFFFFFFEull;
  const Worked cases[] = {
      {Op::mul, 3, num(3, kOne), 3, num(3, 0x4000000000000000ull, {kHalfWord}), 0, false},
      {Op::mul, 3, num(3, kOne), INT64_MIN, num(3, 0xC00000000000003Eull), 0, false},
      {Op::mul, 2, num(2, kOne, {0, 1}), 3, num(2, 0x4000000000000000ull, {kHalfWord, 1}), kHalfWord, false},
      {Op::mul, 2, num(2, kSign | kOne, {kHalfWord}), -10, num(2, 0x4000000000000002ull, {0xE000000000000000ull}), 0,
       false},
      {Op::mul, 2, num(2, kOne, {7, 9}), 1, num(2, kOne, {7, 9}), 0, false},
      {Op::mul, 2, num(2, kOne, {7, 9}), -1, num(2, kSign | kOne, {7, 9}), 0, false},
      {Op::mul, 2, num(2, 0x4000000000000001ull), 0, num(2, 0), 0, true},              // 5 * 0 = +0
      {Op::mul, 2, num(2, kSign | 0x4000000000000001ull), 0, num(2, kSign), 0, true},  // -5 * 0 = -0
      {Op::mul, 2, num(2, kInf, {3}), 0, num(2, 0), 0, true},                          // infinity * 0
      {Op::mul, 2, num(2, kSign), 5, num(2, kSign), 0, true},                          // -0 * 5
      {Op::mul, 2, num(2, kSign), -5, num(2, 0), 0, true},                             // -0 * -5
      {Op::mul, 2, num(2, kInf), 3, num(2, kInf, {kHalfWord}), 0, false},              // infinity * 3 overflows
      {Op::mul, 2, num(2, kInf, {5, 6}), -1, num(2, kSign | kInf, {5, 6}), 0, false},  // m = 1 copies
      {Op::mul, 2, num(2, top), 4, num(2, kInf), 0, false},                            // overflow, words written
      {Op::mul, 2, num(2, top), -3, num(2, kSign | kInf, {kHalfWord}), 0, false},      // exponent lands on 0x7FFF...
      {Op::mul, 2, num(2, top, {kHalfWord}), 3, num(2, kInf, {0x2000000000000000ull}), 0, false},  // 4.5 * 2^max
      {Op::div, 3, num(3, kOne), 3, num(3, 0x3FFFFFFFFFFFFFFDull, {k5, k5, k5}), k5, false},
      {Op::div, 2, num(2, kOne), 10, num(2, 0x3FFFFFFFFFFFFFFBull, {0x9999999999999999ull, 0x9999999999999999ull}),
       0x9999999999999991ull, false},
      {Op::div, 2, num(2, kOne), 2, num(2, 0x3FFFFFFFFFFFFFFEull), 0, false},
      {Op::div, 2, num(2, kOne), INT64_MIN, num(2, 0xBFFFFFFFFFFFFFC0ull), 0, false},
      {Op::div, 2, num(2, kOne, {3, 4}), 1, num(2, kOne, {3, 4}), 0, false},
      {Op::div, 2, num(2, kOne, {3, 4}), -1, num(2, kSign | kOne, {3, 4}), 0, false},
      {Op::div, 2, num(2, 3), 3, num(2, 1, {k5, k5}), 0x5555555555555555ull, false},
      {Op::div, 2, num(2, 2), 3, num(2, 0, {k5, k5}), 0x5555555555555555ull, false},  // exponent 0: a zero
      {Op::div, 2, num(2, 1), 3, num(2, 0, {k5, k5}), 1, false},                      // underflow, words written
      {Op::div, 2, num(2, 0), 0, num(2, 0), 0, true},                                 // 0 / 0 = +0
      {Op::div, 2, num(2, kSign), 0, num(2, kSign), 0, true},                         // -0 / 0 = -0
      {Op::div, 2, num(2, kSign), -7, num(2, 0), 0, true},
      {Op::div, 2, num(2, kOne), 0, num(2, kInf), 0, true},  // 1 / 0
      {Op::div, 2, num(2, kSign | kOne), 0, num(2, kSign | kInf), 0, true},
      {Op::div, 2, num(2, kInf), -3, num(2, kSign | kInf), 0, true},
      {Op::div, 2, num(2, kInf), 0, num(2, kInf), 0, true},
  };
  // Runs every case once under each CPU path, so both kernels must give identical words and
  // guards.
  on_each_cpu_path([&] {
    for (const Worked &t : cases) {
      // In place, source and destination alias, so the kernel must read each input word before
      // overwriting it.
      for (bool in_place : {false, true}) {
        // The 0xDEAD fill exposes any word a special result should leave alone but writes anyway.
        Words c(t.a.size(), 0xDEADull);
        if (in_place) c = t.a;
        // Both kernels write the result into c and return the guard word of bits cut off below the
        // last mantissa word.
        const uint64_t g = t.op == Op::mul ? morvel_float_imul(c.data(), in_place ? c.data() : t.a.data(), t.k, t.n)
                                           : morvel_float_idiv(c.data(), in_place ? c.data() : t.a.data(), t.k, t.n);
        const std::string what = std::string(t.op == Op::mul ? "imul " : "idiv ") + hex(t.a) + " by " +
                                 std::to_string(t.k) + (in_place ? " in place" : "");
        EXPECT_EQ(g, t.g) << what;
        if (t.special) {
          EXPECT_EQ(c[0], t.c[0]) << what;
          // only the exponent word is written
          for (size_t i = 1; i < c.size(); ++i) EXPECT_EQ(c[i], in_place ? t.a[i] : 0xDEADull) << what;
        } else {
          // For ordinary results the whole vector is compared, exponent and every fraction word.
          EXPECT_EQ(c, t.c) << what;
        }
      }
    }
  });
}

// ---- against MPFR -----------------------------------------------------------

std::vector<int64_t> integers(Rng &rng) {
  // Extremes first: INT64_MIN has magnitude 2^63, which does not fit a positive int64_t. After
  // them come small integers of random sign, signed powers of two, all-ones values 2^s - 1 and
  // random words.
  std::vector<int64_t> ks = {INT64_MIN, INT64_MAX, INT64_MIN + 1, 1, -1};
  for (int64_t k = 2; k <= 40; ++k) ks.push_back(rng() & 1 ? k : -k);
  for (int s = 1; s < 63; s += 3) ks.push_back(rng() & 1 ? (int64_t{1} << s) : -(int64_t{1} << s));
  for (int s = 2; s < 63; s += 7) ks.push_back((int64_t{1} << s) - 1);
  for (int i = 0; i < 12; ++i) ks.push_back(static_cast<int64_t>(rng()));
  return ks;
}

// From one word up, past the sizes where the multiword kernels may change strategy.
const int64_t kPrecisions[] = {2, 3, 5, 17, 64, 300, 1022};

// One mantissa word is the smallest precision of both: exact words and guard.
TEST(IntMulDiv, SingleWord) {
  Rng rng(47);
  // A one-word number times a 64-bit integer fits in 64 more bits, so p holds the product exactly.
  // q keeps 128 extra bits of the truncated quotient.
  Mp x(bits(1)), p(bits(1) + 64), q(bits(1) + 128);
  for (int64_t k : integers(rng)) {
    for (int rep = 0; rep < 20; ++rep) {
      const Words a = random_number(rng, 1, -100, 100);
      to_mpfr(x, a.data(), 1);
      mpfr_mul_si(p, x, k, MPFR_RNDN);  // exact
      Words c(2);
      const uint64_t g = morvel_float_imul(c.data(), a.data(), k, 1);
      // k = 0 gives special results, which the worked values cover, so MPFR is not consulted for
      // it.
      if (k != 0) {
        const Cut want = cut(p, 1);
        ASSERT_EQ(c, want.c) << "imul k=" << k << " a=" << hex(a);
        ASSERT_EQ(g, want.guard()) << "imul k=" << k << " a=" << hex(a);
      }
      if (k == 0) continue;
      const bool inexact = mpfr_div_si(q, x, k, MPFR_RNDZ) != 0;
      morvel_float_idiv(c.data(), a.data(), k, 1);
      Cut want = cut(q, 1);
      want.sticky = want.sticky || inexact;
      ASSERT_EQ(c, want.c) << "idiv k=" << k << " a=" << hex(a);
    }
  }
}

TEST(IntMul, MatchesMpfrExactlyAndRoundsLikeRndn) {
  Rng rng(41);
  on_each_cpu_path([&] {
    for (int64_t n : kPrecisions) {
      // With 64 extra bits the mpfr_mul_si into exact never rounds, so the cut gives the true
      // words and guard.
      Mp x(bits(n)), exact(bits(n) + 64), rn(bits(n)), back(bits(n));
      const int reps = n > 100 ? 1 : 3;
      for (int64_t k : integers(rng)) {
        for (int rep = 0; rep < reps; ++rep) {
          const Words a = random_number(rng, n, -100, 100);
          to_mpfr(x, a.data(), n);
          mpfr_mul_si(exact, x, k, MPFR_RNDN);  // exact: 64 more bits than the operand
          Words c(a.size());
          const uint64_t g = morvel_float_imul(c.data(), a.data(), k, n);
          const Cut want = cut(exact, n);
          ASSERT_EQ(c, want.c) << "n=" << n << " k=" << k << " a=" << hex(a);
          ASSERT_EQ(g, want.guard()) << "n=" << n << " k=" << k << " a=" << hex(a);
          // Rounding c with the returned guard must agree with MPFR's round-to-nearest. This shows
          // the guard carries every bit rounding needs.
          mpfr_mul_si(rn, x, k, MPFR_RNDN);
          morvel_float_round_near(c.data(), g, n);
          to_mpfr(back, c.data(), n);
          ASSERT_TRUE(mpfr_equal_p(back, rn)) << "round_near n=" << n << " k=" << k << " a=" << hex(a);
        }
      }
    }
  });
}

TEST(IntDiv, MatchesMpfrWithExactGuardBitsAndRoundsLikeRndn) {
  Rng rng(43);
  for (int64_t n : kPrecisions) {
    Mp x(bits(n)), q(bits(n) + 128), rn(bits(n)), back(bits(n));
    const int reps = n > 100 ? 1 : 3;
    for (int64_t k : integers(rng)) {
      for (int rep = 0; rep < reps; ++rep) {
        const Words a = random_number(rng, n, -100, 100);
        to_mpfr(x, a.data(), n);
        // 128 extra bits, truncated: the cut below is the exact one, and the
        // inexact flag carries the bits beyond into the sticky bit
        const bool inexact = mpfr_div_si(q, x, k, MPFR_RNDZ) != 0;
        Words c(a.size());
        const uint64_t g = morvel_float_idiv(c.data(), a.data(), k, n);
        Cut want = cut(q, n);
        want.sticky = want.sticky || inexact;
        ASSERT_EQ(c, want.c) << "n=" << n << " k=" << k << " a=" << hex(a);
        // p exact bits below the last word (p = 64 minus the exponent drop),
        // then zeros, then the sticky bit for everything beyond
        const uint64_t drop = (a[0] & kInf) - (c[0] & kInf);
        const int p = static_cast<int>(64 - drop);
        ASSERT_TRUE(p >= 1 && p <= 64) << "exponent drop " << drop;
        // Mask of the guard bits below the p exact ones. p = 64 is handled apart because shifting
        // a 64-bit value by 64 is undefined.
        const uint64_t low = p == 64 ? 0 : (~0ull >> p);
        // Example: 1 / 10 lowers the exponent by 4, so p = 60. The next word 0x9999999999999999
        // keeps its top 60 bits as 0x9999999999999990, and the nonzero low bits set bit 0, giving
        // 0x9999999999999991. Likewise 1 / 3 (p = 62) gives k5.
        const uint64_t expect_g =
            p == 64 ? want.guard() : (want.next & ~low) | (((want.next & low) != 0 || want.sticky) ? 1 : 0);
        ASSERT_EQ(g, expect_g) << "n=" << n << " k=" << k << " a=" << hex(a);
        mpfr_div_si(rn, x, k, MPFR_RNDN);
        morvel_float_round_near(c.data(), g, n);
        to_mpfr(back, c.data(), n);
        ASSERT_TRUE(mpfr_equal_p(back, rn)) << "round_near n=" << n << " k=" << k << " a=" << hex(a);
      }
    }
  }
}

}  // namespace
