// The gateway frame: scalar conversions, argument checks and their errors,
// and what every plug-in exports, imports and needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "lumval.h"
#include "tests/mex/harness.h"

using namespace mextest;

namespace {

// Exactly 2^63 as a double: the first value past the signed 64-bit range, and the largest value
// `integer` accepts is the double just below it. Doubles in [2^62, 2^63) are 1024 apart, so kTwo63
// - 1024 is the largest double below 2^63 and converts to 0x7FFFFFFFFFFFFC00 without rounding.
constexpr double kTwo63 = 9223372036854775808.0;
// Exactly 2^64, the first double past the unsigned 64-bit range. Doubles in [2^63, 2^64) are 2048
// apart, so kTwo64 - 2048 is the largest count that still fits and gives 0xFFFFFFFFFFFFF800.
constexpr double kTwo64 = 18446744073709551616.0;

// The gateway plug-ins that the version, nlhs and plug-in file tests walk through. A gateway
// missing from this list gets none of those checks. A new one whose imports go beyond the frame's
// and mxGetScalar also needs an entry in the extra map of Plugins.ExportNeedAndImport.
const std::vector<std::string> kGateways = {"morvel_float_add",
                                            "morvel_float_sub",
                                            "morvel_float_mul",
                                            "morvel_float_div",
                                            "morvel_float_lt",
                                            "morvel_float_ltolv",
                                            "morvel_float_dtolv",
                                            "morvel_float_lvtod",
                                            "morvel_float_ctolv",
                                            "morvel_float_etolv",
                                            "morvel_convert_pow",
                                            "morvel_fixed_format",
                                            "morvel_scientific_format",
                                            "morvel_mex_sum_vector",
                                            "morvel_mex_prod_vector",
                                            "morvel_mex_sum_matrix",
                                            "morvel_mex_prod_matrix",
                                            "morvel_mex_plus_vs",
                                            "morvel_mex_times_vs",
                                            "morvel_mex_plus_vv",
                                            "morvel_mex_times_vv",
                                            "morvel_mex_dot",
                                            "morvel_mex_mtimes",
                                            "morvel_mex_hilb",
                                            "morvel_mex_rand",
                                            "morvel_float_sqrt",
                                            "morvel_float_exp",
                                            "morvel_float_sin",
                                            "morvel_float_cos",
                                            "morvel_float_log",
                                            "morvel_float_atan",
                                            "morvel_float_asin",
                                            "morvel_float_pow",
                                            "morvel_mex_inv",
                                            "morvel_mex_gaussian_elimination",
                                            "morvel_mex_lu",
                                            "morvel_mex_det",
                                            "morvel_mex_qr",
                                            "morvel_mex_svd"};

// Runs the frame_probe plug-in on one double and returns the word it wrote into a one-word output
// array. A refused call is reported by the EXPECT, yet the word is still returned and compared, so
// the failing case also shows up in the caller's comparison with its kind and value.
uint64_t probe(const char *kind, double x) {
  Array out = marked(1);
  Array value = dbl(x);
  Array k = text(kind);
  // The array order follows frame_probe(kind, value, out), and no output is requested: the probe
  // writes its answer into out, not into a result.
  Result r = call("test/frame_probe", 0, {k.get(), value.get(), out.get()});
  EXPECT_EQ(r.status, 0) << kind << " " << x << ": " << r.message;
  return read(out)[0];
}

TEST(Frame, ScalarConversions) {
  const double nan = std::nan("");
  struct Case {
    const char *kind;
    double x;
    // The word the probe should return, compared as raw bits so that sign extension and
    // out-of-range patterns are visible.
    uint64_t bits;
  } cases[] = {
      {"count", 3.9, 3},
      {"count", 0.0, 0},
      {"count", 1022.0, 1022},
      {"count", kTwo63, 0x8000000000000000ull},
      {"count", kTwo63 + 4096.0, 0x8000000000001000ull},
      {"count", kTwo64 - 2048.0, 0xFFFFFFFFFFFFF800ull},
      {"count", kTwo63 - 1024.0, 0x7FFFFFFFFFFFFC00ull},
      {"count", -1.0, 0xFFFFFFFFFFFFFFFFull},  // negative: the signed truncation's bits
      {"count", -0.5, 0},
      // beyond the signed and unsigned ranges and NaN: the processor's
      // out-of-range value, never undefined behaviour
      {"count", kTwo64, 0x8000000000000000ull},
      {"count", -kTwo64, 0x8000000000000000ull},
      {"count", nan, 0x8000000000000000ull},
      {"option", 0.5, 0},
      {"option", -0.5, 0},
      {"option", 0.999, 0},
      {"option", 1.0, 1},
      {"option", -1.0, static_cast<uint64_t>(-1)},
      {"option", 2.0, 2},
      {"option", 1e10, 0xFFFFFFFF80000000ull},  // out of range: nonzero, so yes
      {"option", nan, 0xFFFFFFFF80000000ull},
      {"integer", 3.7, 3},
      {"integer", -3.7, static_cast<uint64_t>(-3)},
      {"integer", -kTwo63, 0x8000000000000000ull},
      {"integer", kTwo63 - 1024.0, 0x7FFFFFFFFFFFFC00ull},
  };
  // A failing case is reported with its kind and input, since several inputs share the same
  // expected bits.
  for (const Case &c : cases) EXPECT_EQ(probe(c.kind, c.x), c.bits) << c.kind << " " << c.x;
}

// Every gateway listed must export the version function, and all of them must report the same two
// words. The values are compared as constants, so a change to them means changing this test.
TEST(Frame, ApiVersionOfEveryPlugin) {
  for (const std::string &gw : kGateways) {
    const Plugin &p = plugin(gw);
    // ASSERT rather than EXPECT: it ends the test before the null function pointer would be
    // called.
    ASSERT_NE(p.api_version, nullptr) << gw;
    uint32_t release = 0, api = 0;
    // Both outputs start at 0, and neither expected value is 0, so a function that writes nothing
    // fails the comparison.
    p.api_version(&release, &api);
    EXPECT_EQ(release, 0x2016bu) << gw;
    EXPECT_EQ(api, 0x07300000u) << gw;
  }
}

// ---- argument errors ----------------------------------------------------------

struct ErrorCase {
  // The gateway under test, looked up by name in the plug-in set.
  const char *gateway;
  // A factory rather than ready arrays, so each case builds its own arrays at the moment it runs.
  std::function<std::vector<Array>()> args;
  // The exact identifier, of the form lumval:<gateway>:<check>.
  const char *identifier;
  const char *message;  // the whole message
};

// Packs a formatting control word: the digit-array length in bits 0 to 15 and the decimal places
// from bit 16 up. For example, control(5, 2) = 5 | 2 << 16 = 131077. Nothing is masked, so a
// length above 65535 would spill into the places field.
uint64_t control(uint64_t length, uint64_t places) { return length | places << 16; }

TEST(Frame, ArgumentErrors) {
  // A three-word number, the n+1 words that n = 2 needs. Its bits are used only as a well-formed
  // operand, never checked.
  const Words one = {0x3FFFFFFFFFFFFFFFull, 0, 0};
  // The order of checks shows in these cases. A precision of 0.5 truncates to 0 and is reported as
  // "got 0". 2^63 passes the precision check but then asks for 2^63 + 1 words, so the size check
  // refuses it. -1 is refused as a precision before any size is worked out. A size error counts
  // the exact words an argument holds, with "word" in the singular for 1.
  const ErrorCase cases[] = {
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one)); }, "lumval:morvel_float_add:nrhs",
       "morvel_float_add needs 4 arguments (z, x, y, n), got 3"},
      {"morvel_float_sub", [&] { return args(zeros(3), words(one), words(one), dbl(0.5)); },
       "lumval:morvel_float_sub:precision", "argument 4 (n) must be a precision of at least 1, got 0"},
      // Precisions whose scratch would pass the stack budget of a call: the
      // product's 56 bytes a word above 719 words, the quotient's 16.
      {"morvel_float_mul", [&] { return args(zeros(3), words(one), words(one), dbl(150000)); },
       "lumval:morvel_float_mul:precision",
       "argument 4 (n) must be a precision from 1 to 18504, got 150000: a larger one needs more than the 1024 "
       "KiB of stack a gateway call may take"},
      {"morvel_float_mul", [&] { return args(zeros(3), words(one), words(one), dbl(18505)); },
       "lumval:morvel_float_mul:precision",
       "argument 4 (n) must be a precision from 1 to 18504, got 18505: a larger one needs more than the 1024 "
       "KiB of stack a gateway call may take"},
      {"morvel_float_div", [&] { return args(zeros(3), words(one), words(one), dbl(63422)); },
       "lumval:morvel_float_div:precision",
       "argument 4 (n) must be a precision from 1 to 63421, got 63422: a larger one needs more than the 1024 "
       "KiB of stack a gateway call may take"},
      {"morvel_float_div", [&] { return args(zeros(3), words(one), words(one), dbl(kTwo64 - 2048)); },
       "lumval:morvel_float_div:precision",
       "argument 4 (n) must be a precision from 1 to 63421, got 18446744073709549568: a larger one needs more "
       "than the 1024 KiB of stack a gateway call may take"},
      {"morvel_float_mul", [&] { return args(zeros(2), words(one), words(one), dbl(2)); },
       "lumval:morvel_float_mul:size", "argument 1 (z) must hold at least 3 words of 64 bits (n+1); it holds 2 words"},
      {"morvel_float_div", [&] { return args(zeros(3), words(one), zeros(2), dbl(2)); }, "lumval:morvel_float_div:size",
       "argument 3 (y) must hold at least 3 words of 64 bits (n+1); it holds 2 words"},
      // 2^63 is a count of 0x8000000000000000: n+1 words cannot be there
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one), dbl(kTwo63)); },
       "lumval:morvel_float_add:size",
       "argument 1 (z) must hold at least 9223372036854775809 words of 64 bits (n+1); it holds 3 words"},
      // NaN and negative values are no precision, whatever count their bits make
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one), dbl(-1)); },
       "lumval:morvel_float_add:precision", "argument 4 (n) must be a precision of at least 1, got -1"},
      {"morvel_float_add", [&] { return args(zeros(3), make(mxhost_cell, 1, 3), words(one), dbl(2)); },
       "lumval:morvel_float_add:class", "argument 2 (x) must be a full numeric, char or logical array"},
      {"morvel_float_add", [&] { return args(zeros(3), words(one), Array(mxhost_create_sparse(3, 1, 3)), dbl(2)); },
       "lumval:morvel_float_add:class", "argument 3 (y) must be a full numeric, char or logical array"},
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one), make(mxhost_double, 0, 0)); },
       "lumval:morvel_float_add:class", "argument 4 (n) must not be empty"},
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one), make(mxhost_struct, 1, 1)); },
       "lumval:morvel_float_add:class", "argument 4 (n) must be a full numeric, char or logical array"},
      {"morvel_float_lt", [&] { return args(words(one), words(one)); }, "lumval:morvel_float_lt:nrhs",
       "morvel_float_lt needs 3 arguments (x, y, n), got 2"},
      {"morvel_float_lt", [&] { return args(words(one), words(one), dbl(0.9)); }, "lumval:morvel_float_lt:precision",
       "argument 3 (n) must be a precision of at least 1, got 0"},
      {"morvel_float_lt", [&] { return args(words(one), zeros(1), dbl(1)); }, "lumval:morvel_float_lt:size",
       "argument 2 (y) must hold at least 2 words of 64 bits (n+1); it holds 1 word"},
      {"morvel_float_ltolv", [&] { return args(zeros(3), dbl(kTwo63), dbl(2)); }, "lumval:morvel_float_ltolv:value",
       "argument 2 (v) must be an integer value from -2^63 to 2^63-1"},
      {"morvel_float_ltolv", [&] { return args(zeros(3), dbl(std::nan("")), dbl(2)); },
       "lumval:morvel_float_ltolv:value", "argument 2 (v) must be an integer value from -2^63 to 2^63-1"},
      {"morvel_float_ltolv", [&] { return args(zeros(3), dbl(1), dbl(0)); }, "lumval:morvel_float_ltolv:precision",
       "argument 3 (n) must be a precision of at least 1, got 0"},
      {"morvel_float_dtolv", [&] { return args(dbl(1), zeros(1), dbl(1)); }, "lumval:morvel_float_dtolv:size",
       "argument 2 (z) must hold at least 2 words of 64 bits (n+1); it holds 1 word"},
      {"morvel_float_dtolv", [&] { return args(dbl(1), zeros(3), dbl(0)); }, "lumval:morvel_float_dtolv:precision",
       "argument 3 (n) must be a precision of at least 1, got 0"},
      {"morvel_float_lvtod", [&] { return args(); }, "lumval:morvel_float_lvtod:nrhs",
       "morvel_float_lvtod needs 1 argument (x), got 0"},
      {"morvel_float_lvtod", [&] { return args(zeros(1)); }, "lumval:morvel_float_lvtod:size",
       "argument 1 (x) must hold at least 2 words of 64 bits (exponent word and mantissa word 1); it holds 1 word"},
      {"morvel_float_ctolv", [&] { return args(dbl(3), zeros(3), dbl(2)); }, "lumval:morvel_float_ctolv:class",
       "argument 1 (name) must be a char array"},
      {"morvel_float_ctolv", [&] { return args(text("pi"), zeros(1100), dbl(1025)); },
       "lumval:morvel_float_ctolv:precision", "argument 3 (n) must be a precision from 0 to 1024, got 1025"},
      {"morvel_float_ctolv", [&] { return args(text("pi"), zeros(3), dbl(3)); }, "lumval:morvel_float_ctolv:size",
       "argument 2 (z) must hold at least 4 words of 64 bits (n+1); it holds 3 words"},
      {"morvel_float_ctolv", [&] { return args(text(std::string(65536, 'p')), zeros(3), dbl(2)); },
       "lumval:morvel_float_ctolv:length", "argument 1 (name) must be a text of at most 65535 characters, got 65536"},
      {"morvel_float_etolv", [&] { return args(text("1"), zeros(1100), dbl(1023)); },
       "lumval:morvel_float_etolv:precision", "argument 3 (n) must be a precision from 1 to 1022, got 1023"},
      {"morvel_float_etolv", [&] { return args(text("1"), zeros(3), dbl(0)); }, "lumval:morvel_float_etolv:precision",
       "argument 3 (n) must be a precision from 1 to 1022, got 0"},
      {"morvel_float_etolv", [&] { return args(make(mxhost_uint8, 1, 1), zeros(3), dbl(2)); },
       "lumval:morvel_float_etolv:class", "argument 1 (expression) must be a char array"},
      {"morvel_convert_pow", [&] { return args(words(one), zeros(1), zeros(3), dbl(2)); },
       "lumval:morvel_convert_pow:size",
       "argument 3 (d) must hold at least 4 words of 64 bits (n+2); it holds 3 words"},
      {"morvel_convert_pow", [&] { return args(words(one), zeros(0), zeros(4), dbl(2)); },
       "lumval:morvel_convert_pow:size",
       "argument 2 (e) must hold at least 1 word of 64 bits (one word); it holds 0 words"},
      {"morvel_convert_pow", [&] { return args(zeros(1100), zeros(1), zeros(1100), dbl(1023)); },
       "lumval:morvel_convert_pow:precision", "argument 4 (n) must be a precision from 1 to 1022, got 1023"},
      {"morvel_convert_pow", [&] { return args(zeros(3), zeros(1), zeros(3), dbl(0)); },
       "lumval:morvel_convert_pow:precision", "argument 4 (n) must be a precision from 1 to 1022, got 0"},
      {"morvel_convert_pow",
       [&] {
         // Every size and precision check passes here (n = 2, e one word, d n+2 = 4 words), so the
         // refusal comes from the value of x alone.
         return args(words({0xFFFFFFFFFFFFFFFFull, 0, 0}), zeros(1), zeros(4), dbl(2));
       },
       "lumval:morvel_convert_pow:infinite", "argument 1 (x) is an infinity, which has no decimal digits"},
      {"morvel_fixed_format", [&] { return args(words({control(0, 2)}), zeros(4), zeros(1)); },
       "lumval:morvel_fixed_format:control",
       "argument 1 (control) must give a digit-array length (bits 0 to 15) of at least 1"},
      {"morvel_fixed_format", [&] { return args(words({control(5, 2)}), zeros(4), zeros(1)); },
       "lumval:morvel_fixed_format:size",
       "argument 2 (d) must hold at least 5 words of 64 bits (the digit-array length of the control word); it "
       "holds 4 words"},
      // The decimal exponent and the digit array in convert_pow's order: the
      // one-word exponent array cannot hold the digit array.
      {"morvel_fixed_format", [&] { return args(words({control(5, 2)}), zeros(1), zeros(5)); },
       "lumval:morvel_fixed_format:size",
       "argument 2 (d) must hold at least 5 words of 64 bits (the digit-array length of the control word); it "
       "holds 1 word"},
      {"morvel_fixed_format", [&] { return args(words({control(4, 65532)}), zeros(4), zeros(1)); },
       "lumval:morvel_fixed_format:length",
       "arguments 1 and 3 (control, e): 65532 decimal places with the decimal exponent 0 need a text of up to "
       "65537 bytes; the limit is 65536"},
      {"morvel_fixed_format", [&] { return args(words({control(4, 10)}), zeros(4), words({1ull << 62})); },
       "lumval:morvel_fixed_format:length",
       "arguments 1 and 3 (control, e): 10 decimal places with the decimal exponent 4611686018427387904 need a "
       "text of up to 4611686018427387919 bytes; the limit is 65536"},
      {"morvel_scientific_format", [&] { return args(words({control(4, 65512)}), zeros(4), zeros(1)); },
       "lumval:morvel_scientific_format:length",
       "arguments 1 and 3 (control, e): 65512 decimal places with the decimal exponent 0 need a text of up to "
       "65537 bytes; the limit is 65536"},
      {"morvel_scientific_format", [&] { return args(zeros(0), zeros(4), zeros(1)); },
       "lumval:morvel_scientific_format:size",
       "argument 1 (control) must hold at least 1 word of 64 bits (one word); it holds 0 words"},
  };
  // The same driver runs each table in this file: build the arguments, pass their raw pointers,
  // and expect the gateway to refuse with the exact identifier and message.
  for (const ErrorCase &c : cases) {
    std::vector<Array> a = c.args();
    // prhs only borrows the pointers. The Arrays in a own them and stay alive until the end of the
    // iteration, after the call.
    std::vector<const mxArray *> prhs;
    for (const Array &x : a) prhs.push_back(x.get());
    // A failed call touches none of the arrays and creates no result.
    const Result r = refused(c.gateway, prhs);
    // The expected message is streamed with a failing identifier, so the case can be found in the
    // table.
    EXPECT_EQ(r.identifier, c.identifier) << c.message;
    EXPECT_EQ(r.message, c.message);
  }
}

// A numeric storage argument of any class is counted by its bytes: 24 uint8
// elements hold three words.
TEST(Frame, StorageIsCountedInBytes) {
  // A 4 x 6 uint8 array is 24 bytes, which is the n+1 = 3 words that n = 2 needs for z. Its class
  // is not int64 or uint64, and the call must still succeed.
  Array z = make(mxhost_uint8, 4, 6);
  Array x = words({0x3FFFFFFFFFFFFFFFull, 0, 0});
  Array n = dbl(2);
  // The same array is passed as both x and y. The operands are only read, so sharing them is
  // allowed here, unlike the overlap cases between an output and an input.
  Result r = call("morvel_float_add", 0, {z.get(), x.get(), x.get(), n.get()});
  ASSERT_EQ(r.status, 0) << r.message;
  // The parentheses keep the braced list's commas from being split into separate macro arguments.
  EXPECT_EQ(read(z), (Words{0x4000000000000000ull, 0, 0}));
}

// Arrays whose storage cannot be taken as 64-bit words: complex arrays (a MEX
// function sees a copy of the real part, so a result written there is lost),
// logical arrays, and the words that are not numbers (control word, decimal
// exponent, pivot vector) in any class but int64 and uint64, where they would
// be the bit patterns of doubles.
TEST(Frame, ArraysThatCannotHoldTheWords) {
  const Words one = {0x3FFFFFFFFFFFFFFFull, 0, 0};
  const ErrorCase cases[] = {
      {"morvel_float_add",
       [&] { return args(Array(mxhost_create_complex(mxhost_double, 1, 3)), words(one), words(one), dbl(2)); },
       "lumval:morvel_float_add:class",
       "argument 1 (z) must be a real array: a complex array cannot hold 64-bit words in place"},
      {"morvel_mex_sum_vector",
       [&] { return args(zeros(3), Array(mxhost_create_complex(mxhost_uint64, 1, 3)), dbl(1), dbl(2)); },
       "lumval:morvel_mex_sum_vector:class",
       "argument 2 (x) must be a real array: a complex array cannot hold 64-bit words in place"},
      {"morvel_float_exp", [&] { return args(zeros(3), words(one), dbl(2), make(mxhost_logical, 1, 128)); },
       "lumval:morvel_float_exp:class",
       "argument 4 (work) must be a numeric array: a logical array holds truth values, not 64-bit words"},
      {"morvel_fixed_format", [&] { return args(dbl(5 + 10 * 65536), zeros(5), zeros(1)); },
       "lumval:morvel_fixed_format:class",
       "argument 1 (control) must be an int64 or uint64 array, whose elements are 64-bit words; got double"},
      {"morvel_scientific_format", [&] { return args(words({control(5, 10)}), zeros(5), dbl(-1)); },
       "lumval:morvel_scientific_format:class",
       "argument 3 (e) must be an int64 or uint64 array, whose elements are 64-bit words; got double"},
      {"morvel_convert_pow", [&] { return args(words(one), make(mxhost_int32, 1, 2), zeros(4), dbl(2)); },
       "lumval:morvel_convert_pow:class",
       "argument 2 (e) must be an int64 or uint64 array, whose elements are 64-bit words; got int32"},
      {"morvel_mex_lu",
       [&] {
         // A 1 x 1 double piv: only argument 4's class is wrong, so the class error is the one
         // reported.
         return args(words({0x3FFFFFFFFFFFFFFFull, 0, 0}), dbl(1), dbl(1), make(mxhost_double, 1, 1), dbl(2), zeros(9));
       },
       "lumval:morvel_mex_lu:class",
       "argument 4 (piv) must be an int64 or uint64 array, whose elements are 64-bit words; got double"},
  };
  // The same refusal driver as in Frame.ArgumentErrors, here for arrays refused by their class
  // rather than their size or value.
  for (const ErrorCase &c : cases) {
    std::vector<Array> a = c.args();
    std::vector<const mxArray *> prhs;
    for (const Array &x : a) prhs.push_back(x.get());
    const Result r = refused(c.gateway, prhs);
    EXPECT_EQ(r.identifier, c.identifier) << c.message;
    EXPECT_EQ(r.message, c.message);
  }
  // The raw words in int64 arrays, as MATLAB code makes them: int64(-1) is
  // the decimal exponent -1.
  Array c = words({control(4, 3)}, mxhost_int64), d = words({1, 0x8000000000000000ull, 0, 0}),
        e = words({static_cast<uint64_t>(-1)}, mxhost_int64);
  // One output is requested because scientific_format returns its text as a result. c gives a
  // digit-array length of 4 and 3 decimal places, and d holds the 4 words that length asks for.
  // The int64 word -1 in e is read as the decimal exponent -1, which shows as the e-1 in the text.
  const Result r = call("morvel_scientific_format", 1, {c.get(), d.get(), e.get()});
  ASSERT_EQ(r.status, 0) << r.message;
  // The expected text has the 3 places after the point that the control word asks for.
  EXPECT_EQ(chars(r.lhs.get()), "1.500e-1");
}

// Messages say what was passed (NaN, -1, Inf, not the bits of the count they
// would make) and compare words with words.
TEST(Frame, MessagesSayWhatWasPassed) {
  const Words one = {0x3FFFFFFFFFFFFFFFull, 0, 0};
  // Inf is a double the count conversion cannot represent, so the message must name it rather than
  // the bits it would make.
  const double inf = std::numeric_limits<double>::infinity();
  // -3.5 is reported as -3: the message shows the truncated value the check saw, not the raw
  // double. A 20-byte uint8 z is reported as 2 words and 4 bytes rather than rounded down to 2
  // words, so a partial word is visible in the message.
  const ErrorCase cases[] = {
      {"morvel_float_mul", [&] { return args(zeros(3), words(one), words(one), dbl(std::nan(""))); },
       "lumval:morvel_float_mul:precision", "argument 4 (n) must be a precision from 1 to 18504, got NaN"},
      {"morvel_float_mul", [&] { return args(zeros(3), words(one), words(one), dbl(-1)); },
       "lumval:morvel_float_mul:precision", "argument 4 (n) must be a precision from 1 to 18504, got -1"},
      {"morvel_float_sqrt", [&] { return args(zeros(3), words(one), dbl(-3.5), zeros(16)); },
       "lumval:morvel_float_sqrt:precision", "argument 3 (n) must be a precision from 2 to 1022, got -3"},
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one), dbl(std::nan(""))); },
       "lumval:morvel_float_add:precision", "argument 4 (n) must be a precision of at least 1, got NaN"},
      {"morvel_float_lt", [&] { return args(words(one), words(one), dbl(inf)); }, "lumval:morvel_float_lt:precision",
       "argument 3 (n) must be a precision of at least 1, got Inf"},
      {"morvel_mex_lu", [&] { return args(zeros(3), dbl(std::nan("")), dbl(1), zeros(1), dbl(2), zeros(9)); },
       "lumval:morvel_mex_lu:size", "argument 2 (m) must be a size below 2^31, got NaN"},
      {"morvel_mex_hilb", [&] { return args(zeros(3), dbl(-kTwo64), dbl(2)); }, "lumval:morvel_mex_hilb:size",
       "argument 2 (N) must be a size below 2^31, got -18446744073709551616"},
      {"morvel_float_div", [&] { return args(make(mxhost_uint8, 1, 20), words(one), words(one), dbl(2)); },
       "lumval:morvel_float_div:size",
       "argument 1 (z) must hold at least 3 words of 64 bits (n+1); it holds 2 words and 4 bytes"},
  };
  // The same refusal driver as above, here checking the wording of values that make no valid count
  // or size.
  for (const ErrorCase &c : cases) {
    std::vector<Array> a = c.args();
    std::vector<const mxArray *> prhs;
    for (const Array &x : a) prhs.push_back(x.get());
    const Result r = refused(c.gateway, prhs);
    EXPECT_EQ(r.identifier, c.identifier) << c.message;
    EXPECT_EQ(r.message, c.message);
  }
}

// Asking a gateway for more results than it creates is refused first, before
// any argument is read or written (MATLAB and Octave would complain only
// after the call, the results already written).
TEST(Frame, NoMoreResultsThanTheGatewayCreates) {
  // The gateways that create exactly one result. Every other listed gateway creates none and must
  // refuse even a single output.
  const std::set<std::string> one_result = {"morvel_float_lt", "morvel_float_lvtod", "morvel_fixed_format",
                                            "morvel_scientific_format"};
  for (const std::string &gw : kGateways) {
    const bool has = one_result.count(gw) > 0;
    // No arguments are passed, and the refusal must still be the nlhs one rather than nrhs. This
    // is what shows that the output count is checked before the argument count.
    const Result r = refused(gw, {}, has ? 2 : 1);
    EXPECT_EQ(r.identifier, "lumval:" + gw + ":nlhs");
    EXPECT_EQ(r.message,
              has ? gw + " returns 1 output; 2 requested"
                  : gw + " returns no output (it writes its results into the arrays passed to it); 1 requested");
  }
  // With a complete and otherwise valid argument list, asking for one output is still refused on
  // nlhs alone.
  Array z = marked(3), x = words({0x3FFFFFFFFFFFFFFFull, 0, 0}), n = dbl(2);
  EXPECT_EQ(refused("morvel_float_add", {z.get(), x.get(), x.get(), n.get()}, 1).identifier,
            "lumval:morvel_float_add:nlhs");
}

// ---- the plug-in files ----------------------------------------------------------

struct DynamicSymbols {
  // Library names from the dynamic section's NEEDED entries, as printed between the brackets.
  std::set<std::string> needed;
  // Weak definitions are not marked. Symbols with the ABS section index get an abs: prefix.
  std::set<std::string> defined;    // name with its version, e.g. mexFunction@@MEX
  // Weak references get a weak: prefix, which keeps them out of the API set and out of the
  // versioned-import check below.
  std::set<std::string> undefined;  // name with its version, e.g. mxGetString@v7.3
};

// Parses readelf's listing of a plug-in's dynamic section and dynamic symbols. -W keeps long
// versioned names from being cut short. 2>&1 folds readelf's errors into lines that parse as
// nothing. If popen fails, the empty sets returned make the test's set comparisons fail instead of
// crashing.
DynamicSymbols read_elf(const std::string &path) {
  DynamicSymbols s;
  const std::string command = "readelf -W -d --dyn-syms " + path + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return s;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string l(line);
    // 17 is the length of "Shared library: [", so the substring runs from after the bracket to the
    // closing one.
    const auto lib = l.find("Shared library: [");
    if (lib != std::string::npos) {
      s.needed.insert(l.substr(lib + 17, l.find(']', lib) - lib - 17));
      continue;
    }
    // Num: Value Size Type Bind Vis Ndx Name [(version index)]
    std::istringstream in(l);
    std::string num, value, size, type, bind, vis, ndx, name;
    // Lines with fewer than eight fields, such as headers and dynamic-section entries, fail the
    // extraction and are skipped.
    if (!(in >> num >> value >> size >> type >> bind >> vis >> ndx >> name)) continue;
    // Skips the column header, any line whose first field is not a numbered entry ending in ':',
    // and local symbols, which no other object can bind to.
    if (num == "Num:" || num.back() != ':' || bind == "LOCAL") continue;
    // Section index UND marks a symbol the plug-in imports. Any other index is a symbol it
    // defines.
    if (ndx == "UND")
      s.undefined.insert(bind == "WEAK" ? "weak:" + name : name);
    else
      s.defined.insert(ndx == "ABS" ? "abs:" + name : name);
  }
  // pclose waits for readelf to finish; its exit status is not checked.
  pclose(pipe);
  return s;
}

// Each plug-in must define exactly its two entry points and the ABS symbol under version MEX, and
// must need libmx, libmex and libmat plus nothing beyond the listed system libraries. Its mx and
// mex imports must be exactly the frame's set plus its own extras. Both an extra import and a
// missing one fail the test.
TEST(Plugins, ExportNeedAndImport) {
  // The API functions that every gateway imports through the frame's argument checks and error
  // reporting.
  const std::set<std::string> frame = {"mxGetData",        "mxGetNumberOfElements", "mxGetElementSize", "mxIsNumeric",
                                       "mxIsChar",         "mxIsLogical",           "mxIsSparse",       "mxIsComplex",
                                       "mexErrMsgIdAndTxt"};
  // What each gateway calls beyond the frame's checks: the class of the
  // arrays of 64-bit integer words, and of ltolv's value.
  std::map<std::string, std::set<std::string>> extra = {
      {"morvel_float_add", {"mxGetScalar"}},
      {"morvel_float_sub", {"mxGetScalar"}},
      {"morvel_float_mul", {"mxGetScalar"}},
      {"morvel_float_div", {"mxGetScalar"}},
      {"morvel_float_lt", {"mxGetScalar", "mxCreateNumericArray@v7.3"}},
      {"morvel_float_ltolv", {"mxGetScalar", "mxGetClassID"}},
      {"morvel_float_dtolv", {"mxGetScalar"}},
      {"morvel_float_lvtod", {"mxCreateDoubleScalar"}},
      {"morvel_float_ctolv", {"mxGetScalar", "mxGetString@v7.3"}},
      {"morvel_float_etolv", {"mxGetScalar", "mxGetString@v7.3"}},
      {"morvel_convert_pow", {"mxGetScalar", "mxGetClassID", "mxGetClassName"}},
      {"morvel_fixed_format", {"mxCreateString", "mxGetClassID", "mxGetClassName"}},
      {"morvel_scientific_format", {"mxCreateString", "mxGetClassID", "mxGetClassName"}},
      {"morvel_mex_lu", {"mxGetScalar", "mxGetClassID", "mxGetClassName"}},
  };
  // Fills in the default set for every gateway not listed. This must happen before the loop below,
  // because extra.at throws for a missing name.
  for (const std::string &gw : kGateways)
    if (!extra.count(gw))
      extra.emplace(gw, std::set<std::string>{"mxGetScalar"});  // the vector, matrix and function gateways
  // The only libraries a plug-in may need besides the three MATLAB ones.
  std::set<std::string> system_libraries = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"};
#if defined(__SANITIZE_ADDRESS__)
  // A sanitizer build: the runtimes are needed and intercept unversioned.
  constexpr bool sanitized = true;
  // A sanitizer build links these runtimes, so they are allowed as needed libraries.
  system_libraries.insert({"libasan.so.8", "libubsan.so.1"});
#else
  // The flag also switches off the versioned-import check, because the sanitizer runtimes
  // intercept functions without versions.
  constexpr bool sanitized = false;
#endif
  // SCOPED_TRACE tags each failure with the gateway's name, since the checks inside are the same
  // for all of them.
  for (const std::string &gw : kGateways) {
    SCOPED_TRACE(gw);
    const DynamicSymbols s = read_elf(plugin_path(gw));
    // The defined set is compared exactly, so any other exported symbol fails the test.
    EXPECT_EQ(s.defined, (std::set<std::string>{"mexFunction@@MEX", "mexfilerequiredapiversion@@MEX", "abs:MEX"}));
    for (const char *lib : {"libmx.so", "libmex.so", "libmat.so"}) EXPECT_TRUE(s.needed.count(lib)) << lib;
    for (const std::string &lib : s.needed) {
      if (lib == "libmx.so" || lib == "libmex.so" || lib == "libmat.so") continue;
      EXPECT_TRUE(system_libraries.count(lib)) << "needs " << lib;
    }
    std::set<std::string> api = frame;
    api.insert(extra.at(gw).begin(), extra.at(gw).end());
    std::set<std::string> imported;
    for (const std::string &u : s.undefined) {
      // rfind(prefix, 0) == 0 is a prefix test. Both prefixes are needed because mex names do not
      // start with mx.
      if (u.rfind("mx", 0) == 0 || u.rfind("mex", 0) == 0) {
        // A name read by >> holds no space, so find returns npos and the whole versioned name is
        // kept.
        imported.insert(u.substr(0, u.find(' ')));
      } else if (u.rfind("weak:", 0) != 0 && !sanitized) {
        // Only the C library's and the compiler runtime's versioned
        // functions (such as 128-bit division) besides the API: the library
        // code is carried inside.
        EXPECT_TRUE(u.find("@GLIBC_") != std::string::npos || u.find("@GCC_") != std::string::npos) << "imports " << u;
      }
    }
    // Exact equality: an unexpected API import and a missing expected one both fail for this
    // gateway.
    EXPECT_EQ(imported, api);
  }
}

}  // namespace
