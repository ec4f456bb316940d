// The arithmetic gateways: add, sub, mul, div (rounded to nearest), lt and
// ltolv, run through their plug-ins in the MEX host.
#include <gtest/gtest.h>

#include "lumval.h"
#include "tests/mex/harness.h"

using namespace mextest;
using lvtest::hex;
using lvtest::kBias;
using lvtest::kInf;
using lvtest::kSign;

namespace {

using Op = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);

struct Operation {
  const char *gateway;
  Op op;
  int (*mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);  // exact guard: MPFR's rounding agrees
};
const Operation kOperations[] = {
    {"morvel_float_add", morvel_float_add, mpfr_add},
    {"morvel_float_sub", morvel_float_sub, mpfr_sub},
    {"morvel_float_mul", morvel_float_mul, nullptr},
    {"morvel_float_div", morvel_float_div, nullptr},
};

// The library's truncated operation, then rounding to nearest, into storage
// that starts as the gateway's result array does (special results write the
// exponent word only).
Words rounded(const Operation &o, const Words &x, const Words &y, int64_t n) {
  // Starting from the same marked contents as the z that run hands to the gateway means words a
  // special result leaves untouched still compare equal on both sides.
  Words z = read(marked(n + 1));
  // The operation's return value goes straight into round_near with the same z and n. The steps
  // must come in this order: operate into z, then round z in place.
  morvel_float_round_near(z.data(), o.op(z.data(), x.data(), y.data(), n), n);
  return z;
}

// z has x.size() words, which is n+1 for these operands. The precision is passed as a double, as
// the gateway takes it. The gateway writes into z in place, so nlhs is 0 and no output array is
// expected.
Words run(const char *gateway, const Words &x, const Words &y, double n) {
  Array z = marked(x.size()), ax = words(x), ay = words(y), an = dbl(n);
  Result r = call(gateway, 0, {z.get(), ax.get(), ay.get(), an.get()});
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.lhs, nullptr) << gateway << " creates no result";
  return read(z);
}

// A fixed seed makes failures repeat. Every fifth y is x itself, so sub meets x - x and add meets
// doubling. The y exponents range far wider than x's, so operands often differ greatly in size.
TEST(RoundedGateways, RandomOperandsRoundToNearest) {
  lvtest::Rng rng(20240611);
  for (const Operation &o : kOperations) {
    for (int64_t n : {1, 2, 3, 9}) {
      // The MPFR values a, b and r are sized once per precision and reused for all 60 operand
      // pairs.
      lvtest::Mp a(lvtest::bits(n)), b(lvtest::bits(n)), r(lvtest::bits(n));
      for (int i = 0; i < 60; ++i) {
        const Words x = lvtest::random_number(rng, n, -5, 5);
        const Words y = i % 5 == 0 ? x : lvtest::random_number(rng, n, -70, 70);
        const Words z = run(o.gateway, x, y, static_cast<double>(n));
        EXPECT_EQ(hex(z), hex(rounded(o, x, y, n))) << o.gateway << " n=" << n << " " << hex(x) << " " << hex(y);
        if (o.mpfr != nullptr) {
          lvtest::to_mpfr(a, x.data(), n);
          lvtest::to_mpfr(b, y.data(), n);
          o.mpfr(r, a, b, MPFR_RNDN);
          if (mpfr_zero_p(r)) continue;  // x - x: the library's zero
          EXPECT_EQ(hex(z), hex(lvtest::from_mpfr(r, n))) << o.gateway << " n=" << n;
        }
      }
    }
  }
}

TEST(RoundedGateways, TiesGoToEven) {
  const int64_t n = 2;
  // The cases trace as follows. 1 has an even last word, so 1 + 2^-129 falls back to 1. A last
  // word of 1 is odd, so the tie goes up to 2. An all-ones mantissa rounds up past [1, 2), leaving
  // a zero mantissa and an exponent one higher.
  const Words half_unit = lvtest::num(n, kBias - 129);  // 2^-129, half a unit of numbers in [1, 2)
  struct Case {
    Words x, sum;
  } cases[] = {
      {lvtest::num(n, kBias), lvtest::num(n, kBias)},                      // 1 + half: stays at even 1
      {lvtest::num(n, kBias, {0, 1}), lvtest::num(n, kBias, {0, 2})},      // odd last word: up
      {lvtest::num(n, kBias, {~0ull, ~0ull}), lvtest::num(n, kBias + 1)},  // carry into the exponent
  };
  for (const Case &c : cases) EXPECT_EQ(hex(run("morvel_float_add", c.x, half_unit, 2)), hex(c.sum)) << hex(c.x);
}

// z is passed as the same array as x, then as y. Each result must match the computation into
// separate storage, so no operand word may be read after the gateway has written it.
TEST(RoundedGateways, InPlaceResults) {
  const int64_t n = 3;
  lvtest::Rng rng(7);
  for (const Operation &o : kOperations) {
    const Words x = lvtest::random_number(rng, n), y = lvtest::random_number(rng, n);
    Array ax = words(x), ay = words(y), an = dbl(n);
    ASSERT_EQ(call(o.gateway, 0, {ax.get(), ax.get(), ay.get(), an.get()}).status, 0);
    EXPECT_EQ(hex(read(ax)), hex(rounded(o, x, y, n))) << o.gateway << " z = x";
    Array bx = words(x), by = words(y);
    ASSERT_EQ(call(o.gateway, 0, {by.get(), bx.get(), by.get(), an.get()}).status, 0);
    EXPECT_EQ(hex(read(by)), hex(rounded(o, x, y, n))) << o.gateway << " z = y";
  }
}

// Both signs of x give an infinity carrying x's sign in the exponent word. The remaining words
// must also match what the library writes into marked storage.
TEST(RoundedGateways, DivisionByPlusZeroIsSignedInfinity) {
  const int64_t n = 2;
  for (uint64_t sign : {uint64_t{0}, kSign}) {
    const Words x = lvtest::num(n, sign | (kBias + 1), {0x8000000000000000ull});  // +-3
    const Words zero = lvtest::num(n, 0);
    const Words z = run("morvel_float_div", x, zero, 2);
    EXPECT_EQ(z[0], sign | kInf);
    Words expected = read(marked(n + 1));
    morvel_float_round_near(expected.data(), morvel_float_div(expected.data(), x.data(), zero.data(), n), n);
    EXPECT_EQ(hex(z), hex(expected));
  }
}

// one is 1, and low is 2^-192, the lowest bit of the third mantissa word. Their sum at precision 3
// is therefore exact, which isolates the reading of the count.
TEST(RoundedGateways, CountsAndUnusedArguments) {
  const Words one = lvtest::num(3, kBias), low = lvtest::num(3, kBias - 192);
  // 3.9 is the precision 3: four-word arrays suffice, and the last word counts.
  EXPECT_EQ(hex(run("morvel_float_add", one, low, 3.9)), hex(lvtest::num(3, kBias, {0, 0, 1})));
  // A fifth argument is ignored (asking for a result is refused: frame_test).
  Array z = zeros(4), x = words(one), y = words(low), n = dbl(3), extra = dbl(99);
  // z starts as zeros rather than marked. The fifth argument, 99, would be an absurd precision if
  // it were read.
  Result r = call("morvel_float_add", 0, {z.get(), x.get(), y.get(), n.get(), extra.get()});
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.lhs, nullptr);
  EXPECT_EQ(hex(read(z)), hex(lvtest::num(3, kBias, {0, 0, 1})));
}

// Both nlhs 0 and 1 must yield a 1 x 1 int32. The cases show that -0 < +0 holds but +0 < -0 does
// not, and that -1 < -0 holds.
TEST(LtGateway, ReturnsInt32EvenWithoutRequest) {
  const int64_t n = 2;
  const Words pz = lvtest::num(n, 0), nz = lvtest::num(n, kSign), one = lvtest::num(n, kBias),
              mone = lvtest::num(n, kSign | kBias), two = lvtest::num(n, kBias + 1);
  struct Case {
    const Words &x, &y;
    int32_t lt;
  } cases[] = {{nz, pz, 1}, {pz, nz, 0}, {one, one, 0}, {one, two, 1}, {two, one, 0}, {mone, nz, 1}, {pz, pz, 0}};
  for (int nlhs : {0, 1}) {
    for (const Case &c : cases) {
      Array x = words(c.x), y = words(c.y), an = dbl(n);
      Result r = call("morvel_float_lt", nlhs, {x.get(), y.get(), an.get()});
      ASSERT_EQ(r.status, 0) << r.message;
      ASSERT_NE(r.lhs, nullptr);
      EXPECT_EQ(mxhost_class(r.lhs.get()), mxhost_int32);
      EXPECT_EQ(mxhost_dim(r.lhs.get(), 0), 1u);
      EXPECT_EQ(mxhost_dim(r.lhs.get(), 1), 1u);
      EXPECT_EQ(*static_cast<int32_t *>(mxGetData(r.lhs.get())), c.lt) << hex(c.x) << " < " << hex(c.y);
    }
  }
}

// Each double is truncated toward zero, so 3.7 gives 3 and -0.9 gives an unsigned zero. Starting
// from a marked z shows that all three words are overwritten, including the trailing zero word.
TEST(LtolvGateway, TruncatesAndWritesEveryWord) {
  struct Case {
    double v;
    Words z;
  } cases[] = {
      {3.7, {0x4000000000000000ull, 0x8000000000000000ull, 0}},
      {-3.7, {0xC000000000000000ull, 0x8000000000000000ull, 0}},
      {0.0, {0, 0, 0}},
      {-0.9, {0, 0, 0}},
      {-9223372036854775808.0, {0xC00000000000003Eull, 0, 0}},
      {9223372036854774784.0, {0x400000000000003Dull, 0xFFFFFFFFFFFFF000ull, 0}},  // 2^63 - 1024
  };
  for (const Case &c : cases) {
    // The precision is 2, so z has three words.
    Array z = marked(3), v = dbl(c.v), n = dbl(2);
    ASSERT_EQ(call("morvel_float_ltolv", 0, {z.get(), v.get(), n.get()}).status, 0);
    EXPECT_EQ(hex(read(z)), hex(c.z)) << c.v;
  }
}

// An int64 or uint64 value is read exactly from its storage, over the whole
// 64-bit range (through a double, 2^63 - 1 would be 2^63 and refused, and
// 2^53 + 1 would be 2^53); a uint64 beyond 2^63 - 1 is refused.
TEST(LtolvGateway, SixtyFourBitIntegersExactly) {
  // The value's bits are stored with the given class, so the gateway must read them as int64 or
  // uint64 rather than through a double.
  const int64_t n = 2;
  const std::pair<int, int64_t> cases[] = {
      {mxhost_int64, INT64_MAX},  {mxhost_int64, (int64_t{1} << 53) + 1},
      {mxhost_int64, INT64_MIN},  {mxhost_int64, -3},
      {mxhost_uint64, INT64_MAX}, {mxhost_uint64, (int64_t{1} << 60) + 7},
  };
  for (const auto &[class_id, v] : cases) {
    Words want(n + 1);
    // The expected words come from the library routine called directly with the exact int64.
    morvel_float_ltolv(want.data(), v, n);
    Array z = marked(n + 1), av = words({static_cast<uint64_t>(v)}, class_id), an = dbl(n);
    const Result r = call("morvel_float_ltolv", 0, {z.get(), av.get(), an.get()});
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(hex(read(z)), hex(want)) << v;
  }
  // 2^63 lies just beyond INT64_MAX, so it is refused with the value identifier and message below.
  Array z = marked(n + 1), big = words({uint64_t{1} << 63}), an = dbl(n);
  const Result r = refused("morvel_float_ltolv", {z.get(), big.get(), an.get()});
  EXPECT_EQ(r.identifier, "lumval:morvel_float_ltolv:value");
  EXPECT_EQ(r.message, "argument 2 (v) must be an integer value from -2^63 to 2^63-1");
}

}  // namespace
