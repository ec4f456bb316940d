// Every conversion and the decimal output at the smallest precision, below it
// and above the largest. At n = 1 each gives its ordinary result; at n = 0
// the conversions into numbers write the exponent word alone (the value cut
// or rounded to its power of two); below 0, and above 1022 for the decimal
// output and the expression reader, nothing is read or written (every number
// pointer is null). Under AddressSanitizer (CI) every other buffer holds
// exactly the words the routine may touch.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumval.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kFill = 0x5A5A5A5A5A5A5A5Aull;

// Conversions into a number: the words at n = 1 and the exponent word at n = 0.
TEST(SmallestPrecision, ConversionsIntoNumbers) {
  struct Conversion {
    const char *name;
    std::function<void(uint64_t *, int64_t)> run;
    Words at_one;  // n = 1; at n = 0 its exponent word alone, or the rounded one
    uint64_t word0;
  };
  const Conversion conversions[] = {
      {"atolv",
       [](uint64_t *c, int64_t n) { morvel_float_atolv("5.5", c, n); },
       {kBias + 2, 0x6000000000000000},
       kBias + 2},
      {"atolv rounded up",
       [](uint64_t *c, int64_t n) { morvel_float_atolv("7", c, n); },
       {kBias + 2, kSign | kSign >> 1},
       kBias + 3},
      {"ctolv",
       [](uint64_t *c, int64_t n) { morvel_float_ctolv("pi", c, n); },
       {kBias + 1, 0x921FB54442D18469},
       kBias + 1},
      {"htolv",
       [](uint64_t *c, int64_t n) { morvel_float_htolv("4000000000000001:77:ff", c, n); },
       {kBias + 2, 0x77},
       kBias + 2},
      {"dtolv",
       [](uint64_t *c, int64_t n) { morvel_float_dtolv(-5.5, c, n); },
       {kSign | (kBias + 2), 0x6000000000000000},
       kSign | (kBias + 2)},
  };
  for (const Conversion &conv : conversions) {
    Words c(2, kFill);
    conv.run(c.data(), 1);
    EXPECT_EQ(c, conv.at_one) << conv.name;
    Words c0{kFill};
    conv.run(c0.data(), 0);
    EXPECT_EQ(c0[0], conv.word0) << conv.name << " at n = 0";
    for (int64_t n : {int64_t{-1}, INT64_MIN}) conv.run(nullptr, n);
  }
  const Words x = num(1, kBias, {kSign});
  EXPECT_EQ(morvel_float_lvtod(x.data()), 1.5);  // its one mantissa word
}

// The expression reader at one word; below it, conversions and operations
// that write at most word 0; above 1022, nothing.
TEST(SmallestPrecision, Expressions) {
  Words dest(2, kFill);
  EXPECT_EQ(morvel_float_etolv("#e-#e+(2*3-1)/2*@3fffffffffffffff:8000000000000000", dest.data(), 1), 10);
  EXPECT_EQ(dest, num(1, kBias + 1, {0xE000000000000000}));  // 3.75, exactly
  for (int64_t n : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
    Words d{kFill};
    EXPECT_EQ(morvel_float_etolv("-(2*3-1)/2+#pi-@4000000000000000:1", d.data(), n), 10) << n;
  }
  for (int64_t n : {int64_t{1023}, INT64_MAX}) EXPECT_EQ(morvel_float_etolv("2*3", nullptr, n), 10) << n;
}

// The digit array at one word, read by the formatters; below 1 and above
// 1022 nothing. The formatters at digit-array lengths 1 and 0 read word 0
// alone.
TEST(SmallestPrecision, DecimalOutput) {
  const Words sixteen = num(1, kBias + 4, {0});
  Words digits(3, kFill);
  int64_t e10 = 77;
  morvel_convert_pow(sixteen.data(), &e10, digits.data(), 1);
  EXPECT_EQ(e10, 1);
  std::vector<char> text(64);
  morvel_scientific_format(3 | uint64_t{10} << 16, digits.data(), e10, text.data());
  EXPECT_STREQ(text.data(), "1.6000000000e+1");
  for (int64_t n : {int64_t{0}, int64_t{-1}, INT64_MIN, int64_t{1023}, INT64_MAX})
    morvel_convert_pow(nullptr, nullptr, nullptr, n);

  for (uint64_t length : {0, 1}) {
    Words d{3};
    morvel_scientific_format(length | uint64_t{3} << 16, d.data(), 5, text.data());
    EXPECT_STREQ(text.data(), "3.000e+5") << length;
    d = {3};
    morvel_fixed_format(length | uint64_t{2} << 16, d.data(), 2, text.data());
    EXPECT_STREQ(text.data(), "300.00") << length;
  }
}

}  // namespace
