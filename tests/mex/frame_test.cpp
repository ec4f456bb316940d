// The gateway frame: scalar conversions, argument checks and their errors,
// and what every plug-in exports, imports and needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "lumval.h"
#include "tests/mex/harness.h"

using namespace mextest;

namespace {

constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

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

uint64_t probe(const char *kind, double x) {
  Array out = marked(1);
  Array value = dbl(x);
  Array k = text(kind);
  Result r = call("test/frame_probe", 0, {k.get(), value.get(), out.get()});
  EXPECT_EQ(r.status, 0) << kind << " " << x << ": " << r.message;
  return read(out)[0];
}

TEST(Frame, ScalarConversions) {
  const double nan = std::nan("");
  struct Case {
    const char *kind;
    double x;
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
  for (const Case &c : cases) EXPECT_EQ(probe(c.kind, c.x), c.bits) << c.kind << " " << c.x;
}

TEST(Frame, ApiVersionOfEveryPlugin) {
  for (const std::string &gw : kGateways) {
    const Plugin &p = plugin(gw);
    ASSERT_NE(p.api_version, nullptr) << gw;
    uint32_t release = 0, api = 0;
    p.api_version(&release, &api);
    EXPECT_EQ(release, 0x2016bu) << gw;
    EXPECT_EQ(api, 0x07300000u) << gw;
  }
}

// ---- argument errors ----------------------------------------------------------

struct ErrorCase {
  const char *gateway;
  std::function<std::vector<Array>()> args;
  const char *identifier;
  const char *message;  // the whole message
};

uint64_t control(uint64_t length, uint64_t places) { return length | places << 16; }

TEST(Frame, ArgumentErrors) {
  const Words one = {0x3FFFFFFFFFFFFFFFull, 0, 0};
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
       "lumval:morvel_float_mul:size", "argument 1 (z) must hold at least 3 words of 64 bits (n+1); it holds 16 bytes"},
      {"morvel_float_div", [&] { return args(zeros(3), words(one), zeros(2), dbl(2)); }, "lumval:morvel_float_div:size",
       "argument 3 (y) must hold at least 3 words of 64 bits (n+1); it holds 16 bytes"},
      // 2^63 is a count of 0x8000000000000000: n+1 words cannot be there
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one), dbl(kTwo63)); },
       "lumval:morvel_float_add:size",
       "argument 1 (z) must hold at least 9223372036854775809 words of 64 bits (n+1); it holds 24 bytes"},
      // 2^64 - 1 words and one more would wrap to 0: held at 2^64 - 1
      {"morvel_float_add", [&] { return args(zeros(3), words(one), words(one), dbl(-1)); },
       "lumval:morvel_float_add:size",
       "argument 1 (z) must hold at least 18446744073709551615 words of 64 bits (n+1); it holds 24 bytes"},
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
       "argument 2 (y) must hold at least 2 words of 64 bits (n+1); it holds 8 bytes"},
      {"morvel_float_ltolv", [&] { return args(zeros(3), dbl(kTwo63), dbl(2)); }, "lumval:morvel_float_ltolv:value",
       "argument 2 (v) must be an integer value from -2^63 to 2^63-1"},
      {"morvel_float_ltolv", [&] { return args(zeros(3), dbl(std::nan("")), dbl(2)); },
       "lumval:morvel_float_ltolv:value", "argument 2 (v) must be an integer value from -2^63 to 2^63-1"},
      {"morvel_float_ltolv", [&] { return args(zeros(3), dbl(1), dbl(0)); }, "lumval:morvel_float_ltolv:precision",
       "argument 3 (n) must be a precision of at least 1, got 0"},
      {"morvel_float_dtolv", [&] { return args(dbl(1), zeros(1), dbl(1)); }, "lumval:morvel_float_dtolv:size",
       "argument 2 (z) must hold at least 2 words of 64 bits (n+1); it holds 8 bytes"},
      {"morvel_float_dtolv", [&] { return args(dbl(1), zeros(3), dbl(0)); }, "lumval:morvel_float_dtolv:precision",
       "argument 3 (n) must be a precision of at least 1, got 0"},
      {"morvel_float_lvtod", [&] { return args(); }, "lumval:morvel_float_lvtod:nrhs",
       "morvel_float_lvtod needs 1 argument (x), got 0"},
      {"morvel_float_lvtod", [&] { return args(zeros(1)); }, "lumval:morvel_float_lvtod:size",
       "argument 1 (x) must hold at least 2 words of 64 bits (exponent word and mantissa word 1); it holds 8 bytes"},
      {"morvel_float_ctolv", [&] { return args(dbl(3), zeros(3), dbl(2)); }, "lumval:morvel_float_ctolv:class",
       "argument 1 (name) must be a char array"},
      {"morvel_float_ctolv", [&] { return args(text("pi"), zeros(1100), dbl(1025)); },
       "lumval:morvel_float_ctolv:precision", "argument 3 (n) must be a precision from 0 to 1024, got 1025"},
      {"morvel_float_ctolv", [&] { return args(text("pi"), zeros(3), dbl(3)); }, "lumval:morvel_float_ctolv:size",
       "argument 2 (z) must hold at least 4 words of 64 bits (n+1); it holds 24 bytes"},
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
       "argument 3 (d) must hold at least 4 words of 64 bits (n+2); it holds 24 bytes"},
      {"morvel_convert_pow", [&] { return args(words(one), zeros(0), zeros(4), dbl(2)); },
       "lumval:morvel_convert_pow:size",
       "argument 2 (e) must hold at least 1 word of 64 bits (one word); it holds 0 bytes"},
      {"morvel_convert_pow", [&] { return args(zeros(1100), zeros(1), zeros(1100), dbl(1023)); },
       "lumval:morvel_convert_pow:precision", "argument 4 (n) must be a precision from 1 to 1022, got 1023"},
      {"morvel_convert_pow", [&] { return args(zeros(3), zeros(1), zeros(3), dbl(0)); },
       "lumval:morvel_convert_pow:precision", "argument 4 (n) must be a precision from 1 to 1022, got 0"},
      {"morvel_convert_pow",
       [&] {
         return args(words({0xFFFFFFFFFFFFFFFFull, 0, 0}), zeros(1), zeros(4), dbl(2));
       },
       "lumval:morvel_convert_pow:infinite", "argument 1 (x) is an infinity, which has no decimal digits"},
      {"morvel_fixed_format", [&] { return args(words({control(0, 2)}), zeros(4), zeros(1)); },
       "lumval:morvel_fixed_format:control",
       "argument 1 (control) must give a digit-array length (bits 0 to 15) of at least 1"},
      {"morvel_fixed_format", [&] { return args(words({control(5, 2)}), zeros(4), zeros(1)); },
       "lumval:morvel_fixed_format:size",
       "argument 2 (d) must hold at least 5 words of 64 bits (the digit-array length of the control word); it "
       "holds 32 bytes"},
      // The decimal exponent and the digit array in convert_pow's order: the
      // one-word exponent array cannot hold the digit array.
      {"morvel_fixed_format", [&] { return args(words({control(5, 2)}), zeros(1), zeros(5)); },
       "lumval:morvel_fixed_format:size",
       "argument 2 (d) must hold at least 5 words of 64 bits (the digit-array length of the control word); it "
       "holds 8 bytes"},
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
       "argument 1 (control) must hold at least 1 word of 64 bits (one word); it holds 0 bytes"},
  };
  for (const ErrorCase &c : cases) {
    std::vector<Array> a = c.args();
    std::vector<const mxArray *> prhs;
    for (const Array &x : a) prhs.push_back(x.get());
    // A failed call touches none of the arrays and creates no result.
    const Result r = refused(c.gateway, prhs);
    EXPECT_EQ(r.identifier, c.identifier) << c.message;
    EXPECT_EQ(r.message, c.message);
  }
}

// The class of a storage argument is not looked at, only its bytes: 24 uint8
// elements hold three words.
TEST(Frame, StorageIsCountedInBytes) {
  Array z = make(mxhost_uint8, 4, 6);
  Array x = words({0x3FFFFFFFFFFFFFFFull, 0, 0});
  Array n = dbl(2);
  Result r = call("morvel_float_add", 0, {z.get(), x.get(), x.get(), n.get()});
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(read(z), (Words{0x4000000000000000ull, 0, 0}));
}

// ---- the plug-in files ----------------------------------------------------------

struct DynamicSymbols {
  std::set<std::string> needed;
  std::set<std::string> defined;    // name with its version, e.g. mexFunction@@MEX
  std::set<std::string> undefined;  // name with its version, e.g. mxGetString@v7.3
};

DynamicSymbols read_elf(const std::string &path) {
  DynamicSymbols s;
  const std::string command = "readelf -W -d --dyn-syms " + path + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return s;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string l(line);
    const auto lib = l.find("Shared library: [");
    if (lib != std::string::npos) {
      s.needed.insert(l.substr(lib + 17, l.find(']', lib) - lib - 17));
      continue;
    }
    // Num: Value Size Type Bind Vis Ndx Name [(version index)]
    std::istringstream in(l);
    std::string num, value, size, type, bind, vis, ndx, name;
    if (!(in >> num >> value >> size >> type >> bind >> vis >> ndx >> name)) continue;
    if (num == "Num:" || num.back() != ':' || bind == "LOCAL") continue;
    if (ndx == "UND")
      s.undefined.insert(bind == "WEAK" ? "weak:" + name : name);
    else
      s.defined.insert(ndx == "ABS" ? "abs:" + name : name);
  }
  pclose(pipe);
  return s;
}

TEST(Plugins, ExportNeedAndImport) {
  const std::set<std::string> frame = {"mxGetData", "mxGetNumberOfElements", "mxGetElementSize", "mxIsNumeric",
                                       "mxIsChar",  "mxIsLogical",           "mxIsSparse",       "mexErrMsgIdAndTxt"};
  // What each gateway calls beyond the frame's checks.
  std::map<std::string, std::set<std::string>> extra = {
      {"morvel_float_add", {"mxGetScalar"}},
      {"morvel_float_sub", {"mxGetScalar"}},
      {"morvel_float_mul", {"mxGetScalar"}},
      {"morvel_float_div", {"mxGetScalar"}},
      {"morvel_float_lt", {"mxGetScalar", "mxCreateNumericArray@v7.3"}},
      {"morvel_float_ltolv", {"mxGetScalar"}},
      {"morvel_float_dtolv", {"mxGetScalar"}},
      {"morvel_float_lvtod", {"mxCreateDoubleScalar"}},
      {"morvel_float_ctolv", {"mxGetScalar", "mxGetString@v7.3"}},
      {"morvel_float_etolv", {"mxGetScalar", "mxGetString@v7.3"}},
      {"morvel_convert_pow", {"mxGetScalar"}},
      {"morvel_fixed_format", {"mxCreateString"}},
      {"morvel_scientific_format", {"mxCreateString"}},
  };
  for (const std::string &gw : kGateways)
    if (!extra.count(gw))
      extra.emplace(gw, std::set<std::string>{"mxGetScalar"});  // the vector, matrix and function gateways
  std::set<std::string> system_libraries = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"};
#if defined(__SANITIZE_ADDRESS__)
  // A sanitizer build: the runtimes are needed and intercept unversioned.
  constexpr bool sanitized = true;
  system_libraries.insert({"libasan.so.8", "libubsan.so.1"});
#else
  constexpr bool sanitized = false;
#endif
  for (const std::string &gw : kGateways) {
    SCOPED_TRACE(gw);
    const DynamicSymbols s = read_elf(plugin_path(gw));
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
      if (u.rfind("mx", 0) == 0 || u.rfind("mex", 0) == 0) {
        imported.insert(u.substr(0, u.find(' ')));
      } else if (u.rfind("weak:", 0) != 0 && !sanitized) {
        // Only the C library's and the compiler runtime's versioned
        // functions (such as 128-bit division) besides the API: the library
        // code is carried inside.
        EXPECT_TRUE(u.find("@GLIBC_") != std::string::npos || u.find("@GCC_") != std::string::npos) << "imports " << u;
      }
    }
    EXPECT_EQ(imported, api);
  }
}

}  // namespace
