// The conversion and formatting gateways: dtolv, lvtod, ctolv, etolv,
// convert_pow and the two formatters, run through their plug-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "lumval.h"
#include "tests/mex/harness.h"
#include "tests/support/child.h"

using namespace mextest;
using lvtest::hex;
using lvtest::kBias;
using lvtest::kInf;
using lvtest::kSign;

namespace {

uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

Words from_double(double v, int64_t n) {
  Array z = marked(n + 1), av = dbl(v), an = dbl(static_cast<double>(n));
  Result r = call("morvel_float_dtolv", 0, {av.get(), z.get(), an.get()});
  EXPECT_EQ(r.status, 0) << r.message;
  return read(z);
}

double to_double(const Words &x, int nlhs) {
  Array ax = words(x);
  Result r = call("morvel_float_lvtod", nlhs, {ax.get()});
  EXPECT_EQ(r.status, 0) << r.message;
  if (r.lhs == nullptr) {
    ADD_FAILURE() << "no result";
    return 0.0;
  }
  EXPECT_EQ(mxhost_class(r.lhs.get()), mxhost_double);
  EXPECT_EQ(mxGetNumberOfElements(r.lhs.get()), 1u);
  return mxGetScalar(r.lhs.get());
}

Words ltolv(int64_t v, int64_t n) {
  Words z(n + 1);
  morvel_float_ltolv(z.data(), v, n);
  return z;
}

// z = etolv(text) at precision n, into a z of n+1 words.
Words evaluate(const std::string &expression, int64_t n) {
  Array t = text(expression), z = marked(n + 1), an = dbl(static_cast<double>(n));
  Result r = call("morvel_float_etolv", 0, {t.get(), z.get(), an.get()});
  EXPECT_EQ(r.status, 0) << r.message;
  return read(z);
}

TEST(DoubleGateways, DtolvIsExact) {
  // 0.1 = 0x3FB999999999999A: exponent -4, the 52 fraction bits at the top of word 1.
  EXPECT_EQ(hex(from_double(0.1, 4)), hex(Words{kBias - 4, 0x999999999999A000ull, 0, 0, 0}));
  EXPECT_EQ(hex(from_double(-0.0, 2)), hex(Words{kSign, 0, 0}));
  // A NaN leaves z as it was (the library only warns).
  EXPECT_EQ(hex(from_double(std::nan(""), 2)), hex(read(marked(3))));
}

TEST(DoubleGateways, LvtodRoundTripsAndSaturates) {
  for (double d : {0.1, -2.5, 1e300, -4.9e-324, 2.2250738585072014e-308, -0.0, 0.0,
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(bits_of(to_double(from_double(d, 2), 1)), bits_of(d)) << d;
  }
  // Beyond the double range: the infinity of the number's sign, a 1 x 1
  // double also when no result is asked for.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(to_double(Words{kBias + 1024, 0, 0}, 0), inf);
  EXPECT_EQ(to_double(Words{kSign | (kBias + 5000), 0, 0}, 0), -inf);
  EXPECT_EQ(to_double(Words{kBias + 1023, 0xFFFFFFFFFFFFF800ull}, 1), inf);
}

TEST(ConstantGateway, CopiesTheTableTruncated) {
  for (int64_t n : {0, 1, 3, 1024}) {
    Array t = text("pi"), z = marked(n + 3), an = dbl(static_cast<double>(n));
    ASSERT_EQ(call("morvel_float_ctolv", 0, {t.get(), z.get(), an.get()}).status, 0);
    Words expected = read(marked(n + 3));
    morvel_float_ctolv("pi", expected.data(), n);
    const Words got = read(z);
    EXPECT_EQ(hex(got), hex(expected)) << "n=" << n;
    EXPECT_EQ(got[0], 0x4000000000000000ull);
    if (n >= 1) {
      EXPECT_EQ(got[1], 0x921FB54442D18469ull);
    }
    EXPECT_EQ(got[n + 1], read(marked(n + 3))[n + 1]) << "only n+1 words are written";
  }
}

// A name that is no constant's is refused before z is written: the session
// goes on (the library routine would end the process).
TEST(ConstantGateway, UnknownNameIsRefused) {
  for (const std::string &name :
       {std::string("Pi"), std::string(""), std::string(" pi"), std::string("pi\tx"), std::string("pi\0x", 4)}) {
    Array t = text(name), z = marked(3), n = dbl(2);
    const Result r = refused("morvel_float_ctolv", {t.get(), z.get(), n.get()});
    EXPECT_EQ(r.identifier, "lumval:morvel_float_ctolv:constant") << name;
    EXPECT_EQ(r.message,
              "argument 1 (name): unknown constant '" + std::string(name.c_str()) +
                  "'; the names are PI, pi, E, e, NAPIER, napier, LN10, ln10, LN2, ln2, atan_h, atan_q, G, g");
  }
}

TEST(ExpressionGateway, Evaluates) {
  const int64_t n = 3;
  EXPECT_EQ(hex(evaluate("1+2*3", n)), hex(ltolv(7, n)));
  Words half_pi(n + 1);
  morvel_float_ctolv("pi", half_pi.data(), n);
  half_pi[0] -= 1;
  EXPECT_EQ(hex(evaluate("#pi/2", n)), hex(half_pi));
  // precision 1, as the library allows
  EXPECT_EQ(hex(evaluate("-(1+2)*-5/3", 1)), hex(ltolv(5, 1)));
  // A missing leftmost operand works on z's previous value, as in the library.
  Array t = text("*3"), z = words(ltolv(14, n)), an = dbl(n);
  ASSERT_EQ(call("morvel_float_etolv", 0, {t.get(), z.get(), an.get()}).status, 0);
  EXPECT_EQ(hex(read(z)), hex(ltolv(42, n)));
}

// What the library would not read to its end, or would end the process on,
// is refused before z is written, naming the place (counted from 1).
TEST(ExpressionGateway, RefusesTextsNotReadToTheEnd) {
  struct Case {
    std::string text;
    const char *what;
    const char *message;
  } cases[] = {
      {"1 + 2", "syntax", "argument 1 (expression): character 2 (' ') is not part of an expression (no blanks)"},
      {"(1 + 2)", "syntax",
       "argument 1 (expression): the ( at character 1 is not closed: character 3 (' ') is not part of an "
       "expression (no blanks)"},
      {"2 3", "syntax", "argument 1 (expression): character 2 (' ') is not part of an expression (no blanks)"},
      {"2#pi", "syntax", "argument 1 (expression): the operand at character 2 follows an operand"},
      {"(1)2", "syntax", "argument 1 (expression): the operand at character 4 follows an operand"},
      {"2(3)", "syntax", "argument 1 (expression): the ( at character 2 follows an operand"},
      {")", "syntax", "argument 1 (expression): the ) at character 1 has no ("},
      {"1)+5", "syntax", "argument 1 (expression): the ) at character 2 has no ("},
      {"", "syntax", "argument 1 (expression) is empty"},
      {std::string("1+2\0+3", 6), "syntax",
       "argument 1 (expression): character 4 is a NUL, which would end the text there"},
      {"(1", "syntax", "argument 1 (expression): the ( at character 1 is not closed"},
      {"2*((3)", "syntax", "argument 1 (expression): the ( at character 3 is not closed"},
      {"(2x)", "syntax",
       "argument 1 (expression): the ( at character 1 is not closed: character 3 ('x') is not part of an "
       "expression (no blanks)"},
      {"((1)2)", "syntax",
       "argument 1 (expression): the ( at character 1 is not closed: the operand at character 5 follows an "
       "operand"},
      {"#nosuch", "constant",
       "argument 1 (expression): unknown constant #nosuch at character 1; the names are PI, pi, E, e, NAPIER, "
       "napier, LN10, ln10, LN2, ln2, atan_h, atan_q, G, g"},
      // an unknown name after an operand ends the library's evaluation too
      {"1+2#Pi", "constant",
       "argument 1 (expression): unknown constant #Pi at character 4; the names are PI, pi, E, e, NAPIER, "
       "napier, LN10, ln10, LN2, ln2, atan_h, atan_q, G, g"},
  };
  for (const Case &c : cases) {
    Array t = text(c.text), z = marked(3), n = dbl(2);
    const Result r = refused("morvel_float_etolv", {t.get(), z.get(), n.get()});
    EXPECT_EQ(r.identifier, std::string("lumval:morvel_float_etolv:") + c.what) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
}

// A text of 65535 characters is read whole; a longer one is refused, never cut.
TEST(ExpressionGateway, LongTexts) {
  std::string t = "0";
  for (int i = 0; i < 32766; ++i) t += "+1";
  t += "00";
  ASSERT_EQ(t.size(), 65535u);
  EXPECT_EQ(hex(evaluate(t, 2)), hex(ltolv(32765 + 100, 2)));
  for (size_t length : {size_t{65536}, size_t{65537}, size_t{81001}}) {
    Array a = text(std::string(length, '1')), z = marked(3), n = dbl(2);
    const Result r = refused("morvel_float_etolv", {a.get(), z.get(), n.get()});
    EXPECT_EQ(r.identifier, "lumval:morvel_float_etolv:length");
    EXPECT_EQ(r.message,
              "argument 1 (expression) must be a text of at most 65535 characters, got " + std::to_string(length));
  }
}

// Parentheses nest at most 200 deep, as the evaluator allows; unary signs and
// binary operators do not nest.
TEST(ExpressionGateway, NestingLimit) {
  const auto repeat = [](const std::string &unit, int count, std::string s) {
    for (int i = 0; i < count; ++i) s += unit;
    return s;
  };
  const auto nested = [](int parens, int signs) {
    return std::string(parens, '(') + std::string(signs, '-') + "1" + std::string(parens, ')');
  };
  struct Case {
    std::string text;
    const char *refused;  // the error's last part, or null
    int64_t value;
  } cases[] = {
      {nested(200, 1), nullptr, -1},
      {nested(201, 1), "nesting", 0},
      {nested(0, 20001), nullptr, -1},
      {"1)" + nested(300, 0), "syntax", 0},    // the evaluation would end at the ")"
      {repeat("+0", 30000, "1"), nullptr, 1},  // binary operators do not nest
      {repeat("+-0", 300, "1"), nullptr, 1},   // nor does a sign whose operand ends
      {"-(-(-(-1)))", nullptr, 1},
  };
  for (const Case &c : cases) {
    Array t = text(c.text), z = marked(3), n = dbl(2);
    if (c.refused == nullptr) {
      const Result r = call("morvel_float_etolv", 0, {t.get(), z.get(), n.get()});
      EXPECT_EQ(r.status, 0) << c.text.substr(0, 40) << ": " << r.message;
      EXPECT_EQ(hex(read(z)), hex(ltolv(c.value, 2))) << c.text.substr(0, 40);
    } else {
      const Result r = refused("morvel_float_etolv", {t.get(), z.get(), n.get()});
      EXPECT_EQ(r.identifier, std::string("lumval:morvel_float_etolv:") + c.refused) << c.text.substr(0, 40);
    }
  }
}

// x = the constant or double, split by convert_pow into (e, d).
struct Split {
  Array e, d;
};
Split split(const Words &x, int64_t n) {
  Split s{marked(1), marked(n + 2)};
  Array ax = words(x), an = dbl(static_cast<double>(n));
  Result r = call("morvel_convert_pow", 0, {ax.get(), s.e.get(), s.d.get(), an.get()});
  EXPECT_EQ(r.status, 0) << r.message;
  return s;
}

uint64_t control(uint64_t length, uint64_t places, uint64_t flags = 0) { return length | places << 16 | flags; }

std::string format(const char *gateway, uint64_t control_word, const Split &s, int nlhs = 1) {
  Array c = words({control_word});
  // The digit array goes second and the exponent third: the other way round
  // from convert_pow.
  Result r = call(gateway, nlhs, {c.get(), s.d.get(), s.e.get()});
  EXPECT_EQ(r.status, 0) << r.message;
  if (r.lhs == nullptr) return "<no result>";
  EXPECT_EQ(mxhost_class(r.lhs.get()), mxhost_char);
  EXPECT_EQ(mxhost_dim(r.lhs.get(), 0), 1u);
  return chars(r.lhs.get());
}

TEST(DecimalGateways, ConvertPowOfOneIgnoresTheSign) {
  for (uint64_t sign : {uint64_t{0}, kSign}) {
    const Split s = split(Words{sign | kBias, 0, 0, 0}, 3);
    EXPECT_EQ(read(s.e)[0], 0u);
    EXPECT_EQ(hex(read(s.d)), hex(Words{1, 0, 0, 0, 0}));
  }
}

// Zero, which the library's routine does not recognise, gives the exponent 0
// and an all-zero digit array: the formatters write zeros, with the sign of
// the control word.
TEST(DecimalGateways, ZeroFormatsAsZeros) {
  for (uint64_t sign : {uint64_t{0}, kSign}) {
    const Split s = split(Words{sign, 0x123, 0x456}, 2);
    EXPECT_EQ(read(s.e)[0], 0u);
    EXPECT_EQ(hex(read(s.d)), hex(Words{0, 0, 0, 0}));
    EXPECT_EQ(format("morvel_scientific_format", control(4, 4, sign), split(Words{sign, 0, 0}, 2)),
              sign ? "-0.0000e+0" : "0.0000e+0");
    EXPECT_EQ(format("morvel_fixed_format", control(4, 2, sign), split(Words{sign, 0, 0}, 2)), sign ? "-0.00" : "0.00");
    EXPECT_EQ(format("morvel_fixed_format", control(4, 3, 1ull << 59), split(Words{sign, 0, 0}, 2)), "0");
  }
}

// Precision 1, as the routine allows: the same words as the routine's.
TEST(DecimalGateways, ConvertPowAtPrecisionOne) {
  const Words ten = ltolv(10, 1);
  const Split s = split(ten, 1);
  int64_t e = 99;
  Words d(3);
  morvel_convert_pow(ten.data(), &e, d.data(), 1);
  EXPECT_EQ(static_cast<int64_t>(read(s.e)[0]), e);
  EXPECT_EQ(hex(read(s.d)), hex(d));
  EXPECT_EQ(format("morvel_scientific_format", control(3, 3), s), "1.000e+1");
}

TEST(DecimalGateways, FormatRoundTrips) {
  const int64_t n = 3;
  const uint64_t L = n + 2;
  Words pi(n + 1);
  morvel_float_ctolv("pi", pi.data(), n);
  const Words x12345 = from_double(12345.678, n);  // 12345.677999999999883...
  const Words x15 = from_double(1.5, n);
  const Words tiny = from_double(-0.000123456, n);
  struct Case {
    const Words &x;
    const char *gateway;
    uint64_t control;
    const char *text;
  } cases[] = {
      {pi, "morvel_scientific_format", control(L, 20), "3.14159265358979323846e+0"},
      {pi, "morvel_fixed_format", control(L, 20), "3.14159265358979323846"},
      {pi, "morvel_scientific_format", control(L, 0, 1ull << 63), "-3e+0"},
      {x12345, "morvel_fixed_format", control(L, 2), "12345.68"},
      {x12345, "morvel_scientific_format", control(L, 3, 1ull << 56), "1.235E+4"},
      {x15, "morvel_scientific_format", control(L, 5, 1ull << 59), "1.5e+0"},
      {x15, "morvel_fixed_format", control(L, 0), "2"},
      {tiny, "morvel_scientific_format", control(L, 2, 1ull << 63), "-1.23e-4"},
      {tiny, "morvel_fixed_format", control(L, 6, 1ull << 63), "-0.000123"},
  };
  for (const Case &c : cases) {
    const Split s = split(c.x, n);
    EXPECT_EQ(format(c.gateway, c.control, s), c.text) << c.gateway;
  }
  // A result also when none is asked for.
  const Split s = split(pi, n);
  EXPECT_EQ(format("morvel_fixed_format", control(L, 4), s, 0), "3.1416");
}

// The digit array is written before the number's mantissa is read (pi at
// n = 3 would come out as 4.000...): it may share storage with neither x nor
// e. e may be x, whose exponent word is read first.
TEST(DecimalGateways, ConvertPowDigitsApartFromItsOperands) {
  const int64_t n = 3;
  Words pi(n + 2);  // room for the digit array, x in the first n+1 words
  morvel_float_ctolv("pi", pi.data(), n);
  const Refusal cases[] = {
      {"morvel_convert_pow", [&] { return args(words(pi), zeros(1), dbl(n)); }, 0, 2,
       "lumval:morvel_convert_pow:overlap", "arguments 3 (d) and 1 (x) must not share storage"},
      {"morvel_convert_pow", [&] { return args(words(pi), zeros(n + 2), dbl(n)); }, 1, 2,
       "lumval:morvel_convert_pow:overlap", "arguments 3 (d) and 2 (e) must not share storage"},
  };
  for (const Refusal &c : cases) expect_refusal(c);

  Array x = words(pi), d = zeros(n + 2), an = dbl(n);
  const Result r = call("morvel_convert_pow", 0, {x.get(), x.get(), d.get(), an.get()});
  ASSERT_EQ(r.status, 0) << r.message;
  int64_t e = 99;
  Words digits(n + 2);
  morvel_convert_pow(pi.data(), &e, digits.data(), n);
  EXPECT_EQ(static_cast<int64_t>(read(x)[0]), e);
  EXPECT_EQ(hex(read(d)), hex(digits));
}

// The longest texts the buffer takes: 65511 scientific places, and a fixed
// text of 65535 characters.
TEST(DecimalGateways, LongestTexts) {
  const int64_t n = 2;
  Words pi(n + 1);
  morvel_float_ctolv("pi", pi.data(), n);
  const std::string sci = format("morvel_scientific_format", control(n + 2, 65511), split(pi, n));
  EXPECT_EQ(sci.size(), 65511u + 5);
  EXPECT_EQ(sci.substr(0, 12), "3.1415926535");
  EXPECT_EQ(sci.substr(sci.size() - 3), "e+0");
  const std::string fixed = format("morvel_fixed_format", control(n + 2, 65531), split(pi, n));
  EXPECT_EQ(fixed.size(), 65533u);
}

}  // namespace
