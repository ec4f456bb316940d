// Every kernel below its smallest precision: it writes nothing (the integer
// conversions write the exponent word alone at n = 0) and reads no word past
// those it documents. Run under AddressSanitizer, where every number is a
// buffer of exactly the words it may touch. At n = 1 the kernels are checked
// against MPFR and GMP beside their other precisions (SingleWord tests of
// add, mul, div and intmul, the array tests from one word, the rounding
// tests); the comparison and the integer conversions here. The conversions,
// the decimal output and the functions have tests of their own
// (tests/conversion, tests/functions: precision_test).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumval.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kOne = kBias;
constexpr uint64_t kFill = 0x5A5A5A5A5A5A5A5Aull;
const int64_t kBelow[] = {0, -1, -2, INT64_MIN};

// One call of a routine on one-word operands (exponent words only) and a
// one-word destination holding kFill; returns the routine's result.
struct Call {
  const char *name;
  std::function<uint64_t(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n)> run;
};

// Operand pairs that reach every special-operand test and the alignment paths
// (exponents one apart, as in 1 - 0.5, whose alignment at n = 0 must not read
// b[1]).
const std::vector<std::pair<uint64_t, uint64_t>> kPairs = {
    {kOne, kOne - 1}, {kOne - 1, kOne},     {kOne, kOne}, {kOne, kSign | kOne}, {0, kOne}, {kOne, kSign},
    {kInf, kOne},     {kOne, kSign | kInf}, {kInf, 0},    {kOne + 70, kOne}};

TEST(BelowSmallestPrecision, KernelsWriteNothing) {
  const std::vector<Call> calls = {
      {"add", morvel_float_add},
      {"sub", morvel_float_sub},
      {"mul", morvel_float_mul},
      {"mul_h", morvel_float_mul_h},
      {"mul_k", morvel_float_mul_k},
      {"div", morvel_float_div},
      {"imul",
       [](uint64_t *c, const uint64_t *a, const uint64_t *, int64_t n) { return morvel_float_imul(c, a, 3, n); }},
      {"idiv",
       [](uint64_t *c, const uint64_t *a, const uint64_t *, int64_t n) { return morvel_float_idiv(c, a, 3, n); }},
      {"array_add", morvel_array_add},
      {"array_sub", morvel_array_sub},
      {"array_mul", morvel_array_mul},
      {"array_mul_h", morvel_array_mul_h},
      {"array_mul_k", morvel_array_mul_k},
      {"array_imul",
       [](uint64_t *c, const uint64_t *a, const uint64_t *, int64_t n) { return morvel_array_imul(c, a, 7, n); }},
      {"array_idiv",
       [](uint64_t *c, const uint64_t *a, const uint64_t *, int64_t n) {
         int64_t first = 0;
         const uint64_t r = morvel_array_idiv(c, a, 7, n, &first);
         return first == 0 ? r : ~0ull;  // the counter is not touched either
       }},
      {"round_near",
       [](uint64_t *c, const uint64_t *, const uint64_t *, int64_t n) {
         morvel_float_round_near(c, 1ull << 63, n);
         return uint64_t{0};
       }},
      {"round_plus",
       [](uint64_t *c, const uint64_t *, const uint64_t *, int64_t n) {
         morvel_float_round_plus(c, ~0ull, n);
         return uint64_t{0};
       }},
      {"round_minus",
       [](uint64_t *c, const uint64_t *, const uint64_t *, int64_t n) {
         morvel_float_round_minus(c, ~0ull, n);
         return uint64_t{0};
       }},
      {"round_chop",
       [](uint64_t *c, const uint64_t *, const uint64_t *, int64_t n) {
         morvel_float_round_chop(c, ~0ull, n);
         return uint64_t{0};
       }},
  };
  for (const Call &call : calls) {
    for (int64_t n : kBelow) {
      for (const auto &[ea, eb] : kPairs) {
        // the rounding functions round c itself: give it the operand's word
        const bool rounding = std::string(call.name).rfind("round", 0) == 0;
        const uint64_t before = rounding ? (ea | kSign) : kFill;
        std::vector<uint64_t> a{ea}, b{eb}, c{before};
        const uint64_t r = call.run(c.data(), a.data(), b.data(), n);
        EXPECT_EQ(r, 0u) << call.name << " n=" << n << " " << std::hex << ea << " " << eb;
        EXPECT_EQ(c[0], before) << call.name << " n=" << n << " " << std::hex << ea << " " << eb;
        // and in place
        c = a;
        call.run(c.data(), c.data(), b.data(), n);
        EXPECT_EQ(c[0], ea) << call.name << " in place, n=" << n;
      }
    }
  }
}

// The comparison reads the exponent words alone below n = 1.
TEST(BelowSmallestPrecision, ComparisonReadsTheExponentWords) {
  for (int64_t n : kBelow) {
    const std::vector<uint64_t> minus_zero{kSign}, plus_zero{0}, one{kOne}, half{kOne - 1};
    EXPECT_EQ(morvel_float_lt(minus_zero.data(), plus_zero.data(), n), 1) << n;
    EXPECT_EQ(morvel_float_lt(half.data(), one.data(), n), 1) << n;
    EXPECT_EQ(morvel_float_lt(one.data(), one.data(), n), 0) << n;
    EXPECT_EQ(morvel_float_lt(one.data(), half.data(), n), 0) << n;
  }
}

// The integer conversions at one word and at n = 0 (the exponent word alone,
// the value cut to its power of two), nothing below; the comparison at one
// word.
TEST(SmallestPrecision, IntegersAndComparison) {
  struct Conversion {
    const char *name;
    std::function<void(uint64_t *, int64_t)> run;
    Words at_one;
  };
  const Conversion conversions[] = {
      {"ltolv", [](uint64_t *c, int64_t n) { morvel_float_ltolv(c, -5, n); }, {kSign | (kOne + 2), 1ull << 62}},
      {"ulong", [](uint64_t *c, int64_t n) { morvel_float_ulong(c, ~0ull, n); }, {kOne + 63, ~0ull << 1}},
  };
  for (const Conversion &conv : conversions) {
    std::vector<uint64_t> c(2, kFill);
    conv.run(c.data(), 1);
    EXPECT_EQ(c, conv.at_one) << conv.name;
    for (int64_t n : kBelow) {
      std::vector<uint64_t> c0{kFill};
      conv.run(c0.data(), n);
      EXPECT_EQ(c0[0], n == 0 ? conv.at_one[0] : kFill) << conv.name << " n=" << n;
    }
  }
  const std::vector<uint64_t> a{kOne, 5}, b{kOne, 7}, minus_a{kSign | kOne, 5};
  EXPECT_EQ(morvel_float_lt(a.data(), b.data(), 1), 1);
  EXPECT_EQ(morvel_float_lt(b.data(), a.data(), 1), 0);
  EXPECT_EQ(morvel_float_lt(minus_a.data(), a.data(), 1), 1);
  EXPECT_EQ(morvel_float_lt(a.data(), a.data(), 1), 0);
}

}  // namespace
