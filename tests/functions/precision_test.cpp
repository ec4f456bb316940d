// Every elementary function and series routine at its smallest precision,
// below it and above its largest. At n = 1 (one word for the array routines)
// each gives its ordinary result: within two units of its last word of the
// exact value, or exactly where the operation is exact. At n = 0, -1 and
// INT64_MIN, and above a routine's largest precision, it reads and writes
// nothing: every pointer it gets is null. Under AddressSanitizer (CI) every
// buffer holds exactly the words the routine may touch.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumval.h"
#include "tests/functions/func_support.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

const int64_t kBelow[] = {0, -1, INT64_MIN};

// The arguments of one call: null pointers below the smallest precision.
struct Args {
  uint64_t *r = nullptr;
  const uint64_t *x = nullptr, *y = nullptr;
  uint64_t *work = nullptr, *table = nullptr;
};

// A number function at n = 1 against MPFR, and its calls with null pointers.
struct Function {
  const char *name;
  std::function<uint64_t(const Args &, int64_t n)> run;
  int64_t work_words;  // at n = 1
  bool table;          // takes a reciprocal table of 500 rows of n+2 words
  double x;
  std::function<void(mpfr_ptr, mpfr_srcptr)> exact;  // of x at n = 1
  std::vector<int64_t> above;                        // precisions above the largest
};

const double kY = 1.3;  // the power's exponent

const std::vector<Function> &functions() {
  static const std::vector<Function> table = {
      {"exp",
       [](const Args &a, int64_t n) { return morvel_float_exp(a.r, a.x, n, a.work); },
       6,
       false,
       0.7,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_exp(r, x, MPFR_RNDN); },
       {1023, INT64_MAX}},
      {"exp of a negative x",
       [](const Args &a, int64_t n) { return morvel_float_exp(a.r, a.x, n, a.work); },
       6,
       false,
       -5.3,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_exp(r, x, MPFR_RNDN); },
       {}},
      {"sin",
       [](const Args &a, int64_t n) { return morvel_float_sin(a.r, a.x, n, a.work); },
       6,
       false,
       2.7,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_sin(r, x, MPFR_RNDN); },
       {1023, INT64_MAX}},
      {"cos",
       [](const Args &a, int64_t n) { return morvel_float_cos(a.r, a.x, n, a.work); },
       6,
       false,
       2.7,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_cos(r, x, MPFR_RNDN); },
       {1023, INT64_MAX}},
      {"log",
       [](const Args &a, int64_t n) { return morvel_float_log(a.r, a.x, n, a.work, a.table); },
       9,
       true,
       1.7,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_log(r, x, MPFR_RNDN); },
       {1023, INT64_MAX}},
      {"pow",
       [](const Args &a, int64_t n) { return morvel_float_pow(a.r, a.x, a.y, n, a.work, a.table); },
       9,
       true,
       1.7,
       [](mpfr_ptr r, mpfr_srcptr x) {
         Mp y(64);
         mpfr_set_d(y, kY, MPFR_RNDN);
         mpfr_pow(r, x, y, MPFR_RNDN);
       },
       {1023, INT64_MAX}},
      {"atan",
       [](const Args &a, int64_t n) { return morvel_float_atan(a.r, a.x, n, a.work, a.table); },
       6,
       true,
       3.7,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_atan(r, x, MPFR_RNDN); },
       {1023, INT64_MAX}},
      {"asin",
       [](const Args &a, int64_t n) { return morvel_float_asin(a.r, a.x, n, a.work); },
       15,
       false,
       0.9,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_asin(r, x, MPFR_RNDN); },
       {1023, INT64_MAX}},
      {"sqrt",
       [](const Args &a, int64_t n) { return morvel_float_sqrt(a.r, a.x, n, a.work); },
       12,
       false,
       1.7,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_sqrt(r, x, MPFR_RNDN); },
       {}},
      {"pow_long",
       [](const Args &a, int64_t n) { return morvel_float_pow_long(a.r, a.x, -7, n, a.work); },
       6,
       false,
       1.7,
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_pow_si(r, x, -7, MPFR_RNDN); },
       {}},
  };
  return table;
}

TEST(SmallestPrecision, FunctionsGiveTheirValueAtOneWord) {
  for (const Function &f : functions()) {
    const Words x = from_double(f.x, 1), y = from_double(kY, 1);
    Words r(2, 0xDEAD), work(static_cast<size_t>(f.work_words), 0xDEAD), table(f.table ? 1500 : 0, 0);
    f.run({r.data(), x.data(), y.data(), work.data(), f.table ? table.data() : nullptr}, 1);
    Mp xm(bits(1)), exact(bits(1) + 128);
    to_mpfr(xm, x.data(), 1);
    f.exact(exact, xm);
    const double units = units_below(r.data(), 1, exact);
    EXPECT_LE(std::fabs(units), 2.0) << f.name << " = " << hex(r);
  }
}

TEST(SmallestPrecision, FunctionsReadNothingOutsideTheirPrecisions) {
  for (const Function &f : functions()) {
    for (int64_t n : kBelow) EXPECT_EQ(f.run(Args{}, n), 0u) << f.name << " at n = " << n;
    for (int64_t n : f.above) EXPECT_EQ(f.run(Args{}, n), 0u) << f.name << " at n = " << n;
  }
}

// The exact operations at one word, and every routine of the series below
// its smallest precision and above its largest.
TEST(SmallestPrecision, ExactOperationsAndSeriesRoutines) {
  const Words x575 = from_double(5.75, 1), xm575 = from_double(-5.75, 1), seven = from_double(7, 1),
              three = from_double(3, 1);
  Words r(2), ip(2), fp(2), work(2);
  morvel_float_modf(x575.data(), ip.data(), fp.data(), 1);
  EXPECT_EQ(ip, from_double(5, 1));
  EXPECT_EQ(fp, from_double(0.75, 1));
  morvel_float_ceil(r.data(), x575.data(), 1, work.data());
  EXPECT_EQ(r, from_double(6, 1));
  morvel_float_floor(r.data(), xm575.data(), 1, work.data());
  EXPECT_EQ(r, from_double(-6, 1));
  EXPECT_EQ(morvel_float_fmod(r.data(), seven.data(), three.data(), 1, work.data()), 0u);
  EXPECT_EQ(r, from_double(1, 1));
  Words p(2);
  Words pw(6);
  EXPECT_EQ(morvel_float_pow_long(p.data(), from_double(1.5, 1).data(), 3, 1, pw.data()), 0u);
  EXPECT_EQ(p, from_double(3.375, 1));
  morvel_float_rand(r.data(), 1);
  EXPECT_EQ(r[0], kBias);

  // The fixed-point helpers on one word: the integer word alone.
  Words one_word{0};
  morvel_lumval_to_array(from_double(1.5, 1).data(), 3, one_word.data(), 1);
  EXPECT_EQ(one_word[0], 8u);  // 1.5 * 8 with no fraction word: the implicit one alone
  Words array{3, kSign};
  morvel_array_to_lumval(array.data(), 1);
  EXPECT_EQ(array, from_double(3.5, 1));
  Words five{5};
  morvel_array_to_lumval(five.data(), 0);  // n = 0: the exponent word alone
  EXPECT_EQ(five[0], kBias + 2);
  Words complement{7};
  morvel_array_2s_complement(complement.data(), complement.data(), 1);
  EXPECT_EQ(complement[0], 1u);
  Words shifted{kSign | 1};
  morvel_sll_onebit(shifted.data(), 1);
  EXPECT_EQ(shifted[0], 2u);
  Words recip(500, 0xDEAD);
  morvel_init_reciprocal_table(recip.data(), 1);
  EXPECT_EQ(recip[0], 1u);
  for (size_t i = 1; i < recip.size(); ++i) ASSERT_EQ(recip[i], 0u) << i;
  Words sum{5};
  morvel_invadd(sum.data(), 1, recip.data(), 1, 1);
  EXPECT_EQ(sum[0], 6u);
  uint64_t out = 0;
  EXPECT_EQ(morvel_modf(from_double(2.75, 1).data(), r.data(), &out, 1), 2);
  EXPECT_EQ(r, from_double(2, 1));
  EXPECT_EQ(out, 2u);

  // Below the smallest precision and above the largest: nothing, through
  // null pointers.
  struct Call {
    const char *name;
    std::function<void(int64_t)> run;
    int64_t above;  // the first precision above the largest, or 0
  };
  const Call calls[] = {
      {"float_modf", [](int64_t n) { morvel_float_modf(nullptr, nullptr, nullptr, n); }, 0},
      {"ceil", [](int64_t n) { morvel_float_ceil(nullptr, nullptr, n, nullptr); }, 0},
      {"floor", [](int64_t n) { morvel_float_floor(nullptr, nullptr, n, nullptr); }, 0},
      {"fmod", [](int64_t n) { EXPECT_EQ(morvel_float_fmod(nullptr, nullptr, nullptr, n, nullptr), 0u); }, 0},
      {"rand", [](int64_t n) { morvel_float_rand(nullptr, n); }, 0},
      {"lumval_to_array", [](int64_t n) { morvel_lumval_to_array(nullptr, -1, nullptr, n); }, 0},
      {"2s_complement", [](int64_t n) { morvel_array_2s_complement(nullptr, nullptr, n); }, 0},
      {"sll_onebit", [](int64_t n) { morvel_sll_onebit(nullptr, n); }, 0},
      {"init_reciprocal_table", [](int64_t n) { morvel_init_reciprocal_table(nullptr, n); }, 0},
      {"invadd", [](int64_t n) { morvel_invadd(nullptr, 3, nullptr, 1, n); }, 1025},
      {"morvel_modf", [](int64_t n) { EXPECT_EQ(morvel_modf(nullptr, nullptr, nullptr, n), 0); }, 0},
      {"add_reduction", [](int64_t n) { EXPECT_EQ(morvel_add_reduction(nullptr, 2, nullptr, n, nullptr), 0); }, 1025},
      {"array_exp", [](int64_t n) { morvel_array_exp(nullptr, nullptr, n); }, 1024},
      {"array_sin", [](int64_t n) { morvel_array_sin(nullptr, nullptr, n); }, 1024},
      {"array_cos", [](int64_t n) { morvel_array_cos(nullptr, nullptr, n); }, 1024},
      {"load_ln2", [](int64_t n) { morvel_load_ln2(kBias + 3, nullptr, n); }, 1024},
      {"array_log", [](int64_t n) { morvel_array_log(nullptr, nullptr, nullptr, n); }, 1024},
      {"atan_arg_reduction", [](int64_t n) { EXPECT_EQ(morvel_atan_arg_reduction(nullptr, n), 0); }, 1024},
      {"atan_horner", [](int64_t n) { morvel_atan_horner(nullptr, nullptr, nullptr, n); }, 1024},
      {"atan_recover", [](int64_t n) { morvel_atan_recover(nullptr, 31, n); }, 1024},
  };
  for (const Call &call : calls) {
    for (int64_t n : kBelow) {
      SCOPED_TRACE(std::string(call.name) + " at n = " + std::to_string(n));
      call.run(n);
    }
    if (call.above != 0) {
      SCOPED_TRACE(std::string(call.name) + " at n = " + std::to_string(call.above));
      call.run(call.above);
    }
  }
}

// The series kernels at one mantissa word, against MPFR; the three steps of
// the arctangent in turn.
TEST(SmallestPrecision, SeriesKernelsAtOneWord) {
  const Words half = from_double(0.5, 1), quarter = from_double(0.25, 1);
  Words dst(2), table(1000, 0);
  Mp x(bits(1)), exact(256);
  const auto check = [&](const char *name, const std::function<void(mpfr_ptr)> &value, double bound = 2.0) {
    value(exact);
    const double units = units_below(dst.data(), 1, exact);
    EXPECT_LE(std::fabs(units), bound) << name << " = " << hex(dst);
  };
  mpfr_set_d(x, 0.5, MPFR_RNDN);
  morvel_array_exp(half.data(), dst.data(), 1);
  check("array_exp", [&](mpfr_ptr e) { mpfr_exp(e, x, MPFR_RNDN); });
  morvel_array_sin(half.data(), dst.data(), 1);
  check("array_sin", [&](mpfr_ptr e) { mpfr_sin(e, x, MPFR_RNDN); });
  morvel_array_cos(half.data(), dst.data(), 1);
  check("array_cos", [&](mpfr_ptr e) { mpfr_cos(e, x, MPFR_RNDN); });
  morvel_load_ln2(kBias + 3, dst.data(), 1);
  check("load_ln2", [&](mpfr_ptr e) {
    mpfr_const_log2(e, MPFR_RNDN);
    mpfr_mul_ui(e, e, 3, MPFR_RNDN);
  });
  morvel_array_log(quarter.data(), dst.data(), table.data(), 1);
  check("array_log", [&](mpfr_ptr e) {
    mpfr_set_ui(e, 5, MPFR_RNDN);  // ln((1 + 1/4)/(1 - 1/4))
    mpfr_div_ui(e, e, 3, MPFR_RNDN);
    mpfr_log(e, e, MPFR_RNDN);
  });
  int64_t k = -1;
  EXPECT_EQ(morvel_add_reduction(from_double(1, 1).data(), 2, dst.data(), 1, &k), 1);
  EXPECT_EQ(k, 1);
  check("add_reduction", [&](mpfr_ptr e) {
    mpfr_const_log2(e, MPFR_RNDN);
    mpfr_ui_sub(e, 1, e, MPFR_RNDN);
  });
  Words y = from_double(0.75, 1);
  const int64_t flags = morvel_atan_arg_reduction(y.data(), 1);
  EXPECT_EQ(flags, 4 | 16);
  morvel_atan_horner(y.data(), dst.data(), table.data(), 1);
  morvel_atan_recover(dst.data(), flags, 1);
  mpfr_set_d(x, 0.75, MPFR_RNDN);
  // the reduction's truncated quotients, magnified: the function's own
  // accuracy at one word
  check(
      "atan steps", [&](mpfr_ptr e) { mpfr_atan(e, x, MPFR_RNDN); }, 64.0);
}

// The term counts below one word: the rules at m = 0, and 0 from m = -1 down,
// for every exponent (INT64_MIN included).
TEST(SmallestPrecision, TermCounts) {
  using Count = int64_t (*)(int64_t, int64_t);
  const std::pair<const char *, Count> counts[] = {
      {"sin", morvel_taylor_tranc_sin},           {"cos", morvel_taylor_tranc_cos},
      {"exp", morvel_taylor_tranc_exp},           {"log", morvel_taylor_tranc_log},
      {"atan", morvel_taylor_tranc_atan},         {"sin_calc", morvel_taylor_tranc_sin_calc},
      {"cos_calc", morvel_taylor_tranc_cos_calc}, {"exp_calc", morvel_taylor_tranc_exp_calc},
      {"log_calc", morvel_taylor_tranc_log_calc}, {"atan_calc", morvel_taylor_tranc_atan_calc},
  };
  const int64_t expected_at_one[] = {9, 9, 19, 0, 0, 9, 9, 19, 0, 0};  // m = 1, e = -1
  for (size_t i = 0; i < std::size(counts); ++i) {
    const auto &[name, count] = counts[i];
    EXPECT_EQ(count(1, -1), expected_at_one[i]) << name;
    EXPECT_EQ(count(1, INT64_MIN), 0) << name;
    for (int64_t e : {int64_t{-1}, int64_t{-3}, int64_t{-40}, INT64_MIN}) {
      EXPECT_LE(count(0, e), 1) << name << " m = 0, e = " << e;
      for (int64_t m : {int64_t{-1}, INT64_MIN}) EXPECT_EQ(count(m, e), 0) << name << " m = " << m << ", e = " << e;
    }
  }
}

}  // namespace
