// The Windows gateways in our MEX host: each .mexw64 loaded with LoadLibrary
// (the loader binding its imports from lumval.dll, libmx.dll and libmex.dll),
// the scalar gateways' results against the same calls of lumval.dll, and the
// Windows behaviours: 32-bit integer values, the random numbers' 15-bit
// draws. (tests/flavours/gateway_calls.cpp compares every gateway with the
// Linux build.)
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "lumval.h"
#include "tests/mex/harness.h"

using namespace mextest;
using lvtest::hex;
using lvtest::kBias;
using lvtest::kSign;
using lvtest::Rng;

namespace {

// The gateways of this build, from LUMVAL_WINDOWS_GATEWAYS ("a;b;...").
std::vector<std::string> gateways() {
  std::vector<std::string> all;
  std::string list = LUMVAL_WINDOWS_GATEWAYS;
  // Empty pieces are kept. The loop runs while at <= size, so a trailing ';' yields a final empty
  // name and an empty list yields one empty name. When no ';' remains, find returns npos, which
  // min clamps to the list's end.
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(';', at), list.size());
    all.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return all;
}

// The ASSERT on the handle ends the test at the first gateway that did not load, before its entry
// or version is read.
TEST(WindowsGateways, LoadAndExportMexFunctionOnly) {
  for (const std::string &gw : gateways()) {
    const Plugin &p = plugin(gw);
    ASSERT_NE(p.handle, nullptr) << gw;
    EXPECT_NE(p.entry, nullptr) << gw;
    // the Windows plug-ins have no mexfilerequiredapiversion
    EXPECT_EQ(p.api_version, nullptr) << gw;
  }
}

// add, sub, mul, div: the library's truncated operation and rounding to
// nearest, in place.
TEST(WindowsGateways, ArithmeticAsTheLibrary) {
  using Op = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);
  const std::pair<const char *, Op> ops[] = {{"morvel_float_add", morvel_float_add},
                                             {"morvel_float_sub", morvel_float_sub},
                                             {"morvel_float_mul", morvel_float_mul},
                                             {"morvel_float_div", morvel_float_div}};
  // A fixed seed makes a failure repeat with the same operands.
  Rng rng(4102);
  for (int64_t n : {1, 2, 5, 30}) {
    for (int k = 0; k < 20; ++k) {
      const Words x = lvtest::random_number(rng, n), y = lvtest::random_number(rng, n);
      for (const auto &[gw, op] : ops) {
        Words want(static_cast<size_t>(n + 1));
        // The expected words: op writes the truncated result into want, and its return value goes
        // to morvel_float_round_near, which rounds want in place; the gateway must give the same
        // words from a single call.
        morvel_float_round_near(want.data(), op(want.data(), x.data(), y.data(), n), n);
        // The result is read back from z, the array passed first, not from an output.
        Array z = zeros(static_cast<size_t>(n + 1));
        Array ax = words(x), ay = words(y), an = dbl(static_cast<double>(n));
        const Result r = call(gw, 0, {z.get(), ax.get(), ay.get(), an.get()});
        ASSERT_EQ(r.status, 0) << gw << ": " << r.message;
        // Comparing hex strings prints both word runs when they differ.
        EXPECT_EQ(hex(read(z)), hex(want)) << gw << " n=" << n;
      }
    }
  }
}

// lt creates its int32 result through mxCreateNumericArray_730.
TEST(WindowsGateways, LessThan) {
  const int64_t n = 3;
  const Words a = lvtest::from_text("-1.5", n), b = lvtest::from_text("2", n);
  // -1.5 < 2 gives 1; the reversed pair and the equal pair give 0.
  for (const auto &[x, y, want] : {std::tuple{a, b, 1}, std::tuple{b, a, 0}, std::tuple{a, a, 0}}) {
    Array ax = words(x), ay = words(y), an = dbl(n);
    const Result r = call("morvel_float_lt", 1, {ax.get(), ay.get(), an.get()});
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_NE(r.lhs, nullptr);
    EXPECT_EQ(mxhost_class(r.lhs.get()), mxhost_int32);
    EXPECT_EQ(*static_cast<const int32_t *>(mxGetData(r.lhs.get())), want);
  }
}

// The integer-to-number gateway truncates its value to a signed 32-bit
// integer in the Windows build, and refuses what does not fit rather than
// passing the library a value that it would cut.
TEST(WindowsGateways, LtolvTakesThirtyTwoBitIntegers) {
  const int64_t n = 2;
  struct Case {
    double v;
    uint64_t word0, word1;
  };
  // 3.7 truncates to 3 = 1.1b * 2^1: exponent word kBias + 1 = 0x4000000000000000 and fraction
  // word 0x8000000000000000. -2^31 has exponent 31, kBias + 31 = 0x400000000000001E, with the sign
  // bit set. 2^31-1 has exponent 30 and thirty one-bits below the leading one, 0xFFFFFFFC00000000.
  // 0.5 truncates to 0, all words zero.
  const Case cases[] = {
      {3.7, 0x4000000000000000, 0x8000000000000000},
      {-3.7, 0xC000000000000000, 0x8000000000000000},
      {-2147483648.0, 0xC00000000000001E, 0},
      {2147483647.0, 0x400000000000001D, 0xFFFFFFFC00000000},
      {0.5, 0, 0},
  };
  for (const Case &c : cases) {
    // z starts from marked() contents, so the refusals below can check that nothing was written.
    Array z = marked(static_cast<size_t>(n + 1)), v = dbl(c.v), an = dbl(n);
    const Result r = call("morvel_float_ltolv", 0, {z.get(), v.get(), an.get()});
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(read(z), (Words{c.word0, c.word1, 0})) << c.v;
  }
  // These are one past each end of the range, a value far out, and NaN; each must fail with status
  // 1, the fixed identifier and message, and leave z unchanged.
  for (double v : {2147483648.0, -2147483649.0, 1e18, std::nan("")}) {
    Array z = marked(static_cast<size_t>(n + 1)), av = dbl(v), an = dbl(n);
    const Words before = read(z);
    const Result r = call("morvel_float_ltolv", 0, {z.get(), av.get(), an.get()});
    EXPECT_EQ(r.status, 1) << v;
    EXPECT_EQ(r.identifier, "lumval:morvel_float_ltolv:value") << v;
    EXPECT_EQ(r.message, "argument 2 (v) must be an integer value from -2^31 to 2^31-1") << v;
    EXPECT_EQ(read(z), before) << v;
  }
  // int64 and uint64 values, read exactly from their storage, keep the
  // 32-bit range.
  for (const auto &[class_id, v, ok] :
       {std::tuple{mxhost_int64, int64_t{-2147483648}, true}, std::tuple{mxhost_uint64, int64_t{2147483647}, true},
        std::tuple{mxhost_int64, int64_t{2147483648}, false}, std::tuple{mxhost_int64, INT64_MIN, false},
        std::tuple{mxhost_uint64, int64_t{1} << 40, false}}) {
    // The int64 or uint64 array holds the value's 64-bit pattern: -2^31 and 2^31-1 are accepted,
    // while 2^31, INT64_MIN and 2^40 are refused.
    Array z = marked(static_cast<size_t>(n + 1)), av = words({static_cast<uint64_t>(v)}, class_id), an = dbl(n);
    const Words before = read(z);
    const Result r = call("morvel_float_ltolv", 0, {z.get(), av.get(), an.get()});
    if (ok) {
      ASSERT_EQ(r.status, 0) << r.message;
      Words want(static_cast<size_t>(n + 1));
      // The expected words come from the library called with the full int64 value.
      morvel_float_ltolv(want.data(), v, n);
      EXPECT_EQ(read(z), want) << v;
    } else {
      EXPECT_EQ(r.identifier, "lumval:morvel_float_ltolv:value") << v;
      EXPECT_EQ(read(z), before) << v;
    }
  }
  // the frame's integer value: truncated toward zero to 32 bits
  for (const auto &[x, bits] : {std::pair{3.7, uint64_t{3}}, std::pair{-2147483648.0, uint64_t{0xFFFFFFFF80000000}}}) {
    // With "integer", the probe writes the frame's conversion to out[0]: 3.7 becomes 3, and -2^31
    // becomes its 64-bit two's complement pattern 0xFFFFFFFF80000000.
    Array kind = text("integer"), av = dbl(x), out = zeros(1);
    const Result r = call("test/frame_probe", 0, {kind.get(), av.get(), out.get()});
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(read(out)[0], bits) << x;
  }
}

// The constant gateway reads its text through mxGetString_730, takes every
// name of the library and refuses any other text.
TEST(WindowsGateways, ConstantsAsTheLibrary) {
  for (int64_t n : {1, 4, 20}) {
    // Each name, in both cases where it has two, is checked at three precisions against
    // morvel_float_ctolv.
    for (const char *name :
         {"PI", "pi", "E", "e", "NAPIER", "napier", "LN10", "ln10", "LN2", "ln2", "atan_h", "atan_q", "G", "g"}) {
      Words want(static_cast<size_t>(n + 1));
      morvel_float_ctolv(name, want.data(), n);
      Array z = zeros(static_cast<size_t>(n + 1)), t = text(name), an = dbl(static_cast<double>(n));
      const Result r = call("morvel_float_ctolv", 0, {t.get(), z.get(), an.get()});
      ASSERT_EQ(r.status, 0) << r.message;
      EXPECT_EQ(read(z), want) << name << " n=" << n;
    }
  }
  // Refused texts: a trailing space, a prefix of a name, a name followed by an embedded NUL and
  // more (built with an explicit length of four so the NUL and x stay), and the empty text.
  for (const std::string &name : {std::string("PI "), std::string("p"), std::string("pi\0x", 4), std::string()}) {
    Array z = marked(3), t = text(name), an = dbl(2);
    const Words before = read(z);
    const Result r = call("morvel_float_ctolv", 0, {t.get(), z.get(), an.get()});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.identifier, "lumval:morvel_float_ctolv:constant") << name;
    EXPECT_EQ(read(z), before) << name;
  }
}

// Doubles and decimal output.
TEST(WindowsGateways, DoublesAndDecimalOutput) {
  for (int64_t n : {1, 3, 12}) {
    // An inexact decimal, a negative value, a large value and the smallest subnormal double.
    for (double d : {0.1, -2.5, 1e300, 5e-324}) {
      Words want(static_cast<size_t>(n + 1));
      morvel_float_dtolv(d, want.data(), n);
      Array v = dbl(d), z = zeros(static_cast<size_t>(n + 1)), an = dbl(static_cast<double>(n));
      Result r = call("morvel_float_dtolv", 0, {v.get(), z.get(), an.get()});
      ASSERT_EQ(r.status, 0) << r.message;
      EXPECT_EQ(read(z), want) << d;
      // lvtod takes only z and must return the library's double for the same words.
      r = call("morvel_float_lvtod", 1, {z.get()});
      ASSERT_EQ(r.status, 0) << r.message;
      EXPECT_EQ(mxGetScalar(r.lhs.get()), morvel_float_lvtod(want.data())) << d;

      // The digit array takes n + 2 words; morvel_convert_pow fills it and e10 from want.
      Words digits(static_cast<size_t>(n + 2));
      int64_t e10 = 0;
      morvel_convert_pow(want.data(), &e10, digits.data(), n);
      Array ae = zeros(1), ad = zeros(static_cast<size_t>(n + 2));
      r = call("morvel_convert_pow", 0, {z.get(), ae.get(), ad.get(), an.get()});
      ASSERT_EQ(r.status, 0) << r.message;
      EXPECT_EQ(read(ad), digits) << d;
      EXPECT_EQ(static_cast<int64_t>(read(ae)[0]), e10) << d;

      // The low bits hold n + 2, 12 sits at bit 16, and the top bit is the sign: for n = 3 and d =
      // -2.5 this gives 0x80000000000C0005.
      const uint64_t control = static_cast<uint64_t>(n + 2) | (uint64_t{12} << 16) | (d < 0 ? kSign : 0);
      using Formatter = void (*)(uint64_t, uint64_t *, int64_t, char *);
      const std::pair<const char *, Formatter> formatters[] = {{"morvel_scientific_format", morvel_scientific_format},
                                                               {"morvel_fixed_format", morvel_fixed_format}};
      for (const auto &[gw, f] : formatters) {
        // Only 1e300 of the values skips the fixed format.
        if (d > 1e200 && f == morvel_fixed_format) continue;
        // The buffer starts all NUL and is cut at the first NUL once the formatter has written.
        std::string want_text(65536, '\0');
        // The formatter receives a copy through its non-const pointer, so the gateway below gets
        // digits as pow produced them.
        Words dcopy = digits;
        f(control, dcopy.data(), e10, want_text.data());
        want_text.resize(std::strlen(want_text.c_str()));
        // e10 travels as its raw 64-bit pattern, so negative exponents keep their value.
        Array ac = words({control}), adig = words(digits), aexp = words({static_cast<uint64_t>(e10)});
        r = call(gw, 1, {ac.get(), adig.get(), aexp.get()});
        ASSERT_EQ(r.status, 0) << gw << ": " << r.message;
        EXPECT_EQ(chars(r.lhs.get()), want_text) << gw << " " << d;
      }
    }
  }
}

// morvel_mex_rand on Windows: 15-bit draws (RAND_MAX 32767), d = r times the
// double nearest 1/32767 (bits 0x3F00002000400080).
TEST(WindowsGateways, RandomNumbersFromFifteenBitDraws) {
  ASSERT_EQ(RAND_MAX, 32767);
  const int64_t w = 3;
  const size_t cnt = 5;
  // The test records the draws and then reseeds with the same value, so the gateway makes the same
  // sequence. Each number takes 2w + 1 draws: two per mantissa word, then one for d.
  std::srand(97);
  std::vector<uint64_t> draws(cnt * (2 * w + 1));
  for (uint64_t &v : draws) v = static_cast<uint64_t>(std::rand());
  std::srand(97);
  Array out = marked(cnt * (w + 1)), ac = dbl(cnt), aw = dbl(w);
  const Result r = call("morvel_mex_rand", 0, {out.get(), ac.get(), aw.get()});
  ASSERT_EQ(r.status, 0) << r.message;
  const Words got = read(out);
  const double scale = std::bit_cast<double>(uint64_t{0x3F00002000400080});
  EXPECT_EQ(scale, 1.0 / 32767);
  for (size_t i = 0; i < cnt; ++i) {
    const uint64_t *d = draws.data() + i * (2 * w + 1);
    Words want(w + 1);
    // Word j joins two 15-bit draws as (first << 32) + second.
    for (int64_t j = 1; j <= w; ++j) want[j] = (d[2 * j - 2] << 32) + d[2 * j - 1];
    // d = r * scale is a double in [0, 1].
    const uint64_t bits = std::bit_cast<uint64_t>(static_cast<double>(d[2 * w]) * scale);
    // The double's exponent field plus 0x3FFFFFFFFFFFFC00 gives kBias plus the unbiased exponent,
    // because 0x3FFFFFFFFFFFFC00 + 0x3FF = kBias; the sign bit is zero since d >= 0.
    want[0] = (bits >> 52) + 0x3FFFFFFFFFFFFC00;
    // The 52 fraction bits of d move to the top of word 1.
    want[1] = (bits << 12) | (want[1] >> 52);
    // Each number's w + 1 words are compared as one slice of the output.
    EXPECT_EQ(hex(Words(got.begin() + i * (w + 1), got.begin() + (i + 1) * (w + 1))), hex(want)) << i;
  }
  // the draw r = RAND_MAX gives d = 1: a number in [1, 1 + 2^-52)
  EXPECT_EQ(std::bit_cast<uint64_t>(32767 * scale), 0x3FF0000000000000u);
}

}  // namespace
