// Comparison and integer conversion.
#include <gtest/gtest.h>

#include "lumval.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

// Exponent word that the conversion of 1 gives with an all-zero mantissa. The sign is the top bit,
// so -1 is 0xBFFF...F.
constexpr uint64_t kOne = 0x3FFFFFFFFFFFFFFFull;

TEST(FloatLt, WorkedCases) {
  const int64_t n = 2;
  // Zeros carry nonzero mantissa words here. The cases below show that -0 is less than +0 and that
  // two positive zeros with different mantissas are not ordered.
  const Words pz = num(n, 0, {5, 6}), nz = num(n, kSign, {7, 8});
  const Words one = num(n, kOne), mone = num(n, kSign | kOne);
  const Words m15 = num(n, kSign | kOne, {0x8000000000000000ull});
  // Infinities are ordered by their mantissa words: inf5 < inf7.
  const Words inf5 = num(n, kInf, {5, 0}), inf7 = num(n, kInf, {7, 0});
  const Words minf = num(n, kSign | kInf), big = num(n, 0x7FFFFFFFFFFFFFFEull, {~0ull, ~0ull});
  struct Case {
    const Words &a, &b;
    int64_t lt;
  } cases[] = {
      {nz, pz, 1},     {pz, nz, 0},     {pz, pz, 0},   {nz, nz, 0},    {pz, num(n, 0, {9, 9}), 0},
      {m15, mone, 1},  {mone, m15, 0},  {pz, one, 1},  {nz, mone, 0},  {inf5, inf7, 1},
      {inf7, inf5, 0}, {minf, mone, 1}, {minf, nz, 1}, {big, inf5, 1}, {one, one, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(morvel_float_lt(c.a.data(), c.b.data(), n), c.lt) << hex(c.a) << " < " << hex(c.b);
  }
}

TEST(FloatLt, MatchesMpfrOnFiniteNumbers) {
  Rng rng(11);
  for (int64_t n : {2, 3, 17}) {
    Mp a(bits(n)), b(bits(n));
    for (int i = 0; i < 2000; ++i) {
      Words x = random_number(rng, n, -3, 3);
      Words y = (i % 4 == 0) ? x : random_number(rng, n, -3, 3);
      // Copying the exponent word makes the mantissa decide the order.
      if (i % 8 == 1) y[0] = x[0];  // same exponent, decided by the mantissa
      to_mpfr(a, x.data(), n);
      to_mpfr(b, y.data(), n);
      EXPECT_EQ(morvel_float_lt(x.data(), y.data(), n), mpfr_less_p(a, b) ? 1 : 0) << hex(x) << " " << hex(y);
    }
  }
}

TEST(IntegerConversion, WorkedValues) {
  struct Case {
    int64_t v;
    uint64_t e, w1;
  } cases[] = {
      {1, kOne, 0},
      {-1, 0xBFFFFFFFFFFFFFFFull, 0},
      {3, 0x4000000000000000ull, 0x8000000000000000ull},
      {5, 0x4000000000000001ull, 0x4000000000000000ull},
      {INT64_MIN, 0xC00000000000003Eull, 0},
      {INT64_MAX, 0x400000000000003Dull, 0xFFFFFFFFFFFFFFFCull},
  };
  for (const Case &c : cases) {
    Words x(4, 0xDEADBEEFull);
    // Given width 3, the call writes all four words, exponent and mantissa, over the marker.
    morvel_float_ltolv(x.data(), c.v, 3);
    EXPECT_EQ(x, (Words{c.e, c.w1, 0, 0})) << c.v;
  }
  Words x(4, 0xDEADBEEFull);
  morvel_float_ltolv(x.data(), 0, 3);
  EXPECT_EQ(x, Words(4, 0));

  struct UCase {
    uint64_t v, e, w1;
  } ucases[] = {
      {~0ull, 0x400000000000003Eull, 0xFFFFFFFFFFFFFFFEull},
      {1ull << 63, 0x400000000000003Eull, 0},
      {1, kOne, 0},
  };
  for (const UCase &c : ucases) {
    Words u(3, 0xDEADBEEFull);
    morvel_float_ulong(u.data(), c.v, 2);
    EXPECT_EQ(u, (Words{c.e, c.w1, 0})) << c.v;
  }
  Words u(3, 7);
  morvel_float_ulong(u.data(), 0, 2);
  EXPECT_EQ(u, Words(3, 0));
}

TEST(IntegerConversion, ExactAgainstMpfr) {
  Rng rng(5);
  Mp r(bits(2));
  for (int i = 0; i < 1000; ++i) {
    // Shifting by a random count yields values of every magnitude and both signs.
    const int64_t v = static_cast<int64_t>(rng()) >> (rng() % 64);
    Words x(3);
    // Two 64-bit mantissa words hold any int64 exactly, so the MPFR comparison must give equality.
    morvel_float_ltolv(x.data(), v, 2);
    to_mpfr(r, x.data(), 2);
    EXPECT_EQ(mpfr_cmp_si(r, v), 0) << v;
  }
}

}  // namespace
