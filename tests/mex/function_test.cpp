// The elementary function gateways, run through their plug-ins in the MEX
// host: each result (and work array and table) equals the library call's,
// word for word; the edge cases of the reciprocal table, signed zeros and
// dirty work arrays; domain errors and bad calls refused before anything is
// touched, the host going on.
#include <gtest/gtest.h>

#include <limits>

#include "lumval.h"
#include "mex/stack.h"
#include "tests/mex/harness.h"

using namespace mextest;
using lvtest::hex;
using lvtest::kBias;
using lvtest::kInf;
using lvtest::kSign;

namespace {

// Every library function through one signature: r, x, y, n, work, table.
using Library = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t, uint64_t *, uint64_t *);

// One row per gateway under test: the gateway's name, whether it takes a y and a table argument,
// how many work words it needs, and an adapter that calls the matching library function through
// the common Library signature.
struct Function {
  const char *gateway;
  // These two flags decide the argument list the gateway is given, in the order r, x, [y], n,
  // work, [table]; by_gateway and the refusal tests build their lists from them.
  bool y, table;
  // The work array needs work_per_n * n + work_extra words; exp at n = 2 needs 2*2 + 4 = 8, the
  // "2n+4" its size refusal quotes.
  uint64_t work_per_n, work_extra;
  Library library;
};

// The adapter never reads the y and table pointers, so callers may pass empty vectors for both.
const Function kSqrt = {"morvel_float_sqrt",
                        false,
                        false,
                        4,
                        8,
                        [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                          // sqrt needs 4*n + 8 work words, for example 20 at n = 3.
                          return morvel_float_sqrt(r, x, n, w);
                        }};
const Function kExp = {"morvel_float_exp",
                       false,
                       false,
                       2,
                       4,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                         return morvel_float_exp(r, x, n, w);
                       }};
const Function kSin = {"morvel_float_sin",
                       false,
                       false,
                       2,
                       4,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                         return morvel_float_sin(r, x, n, w);
                       }};
const Function kCos = {"morvel_float_cos",
                       false,
                       false,
                       2,
                       4,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                         return morvel_float_cos(r, x, n, w);
                       }};
const Function kAsin = {"morvel_float_asin",
                        false,
                        false,
                        5,
                        10,
                        [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                          return morvel_float_asin(r, x, n, w);
                        }};
// log is the first entry with a table but no y, so its gateway takes five arguments.
const Function kLog = {"morvel_float_log",
                       false,
                       true,
                       3,
                       6,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *t) {
                         return morvel_float_log(r, x, n, w, t);
                       }};
const Function kAtan = {"morvel_float_atan",
                        false,
                        true,
                        2,
                        4,
                        [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *t) {
                          return morvel_float_atan(r, x, n, w, t);
                        }};
// pow is the only entry with y set; it also takes a table, giving six arguments.
const Function kPow = {"morvel_float_pow",
                       true,
                       true,
                       3,
                       6,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *w, uint64_t *t) {
                         return morvel_float_pow(r, x, y, n, w, t);
                       }};
// Every test loop visits all eight entries in this order.
const Function *const kFunctions[] = {&kSqrt, &kExp, &kSin, &kCos, &kAsin, &kLog, &kAtan, &kPow};

size_t work_words(const Function &f, int64_t n) { return f.work_per_n * n + f.work_extra; }
// Holds 500 rows of n+2 words; at n = 2 that is 500 * 4 = 2000 words, the count in the atan size
// refusal.
size_t table_words(int64_t n) { return 500 * (n + 2); }

// What a call leaves: the result, the work array and the table.
struct State {
  // Each member holds a whole array, so a write anywhere in r, work or table shows up in a
  // comparison.
  Words r, work, table;
};

// The starting state: r marked, the work array as given (zeros by default),
// the table all zero.
State start(const Function &f, int64_t n, Words work = {}) {
  // A non-empty work argument replaces the zero-filled default as given, and its size is not
  // checked. Functions without a table get an empty one.
  return {read(marked(n + 1)), work.empty() ? Words(work_words(f, n)) : work,
          f.table ? Words(table_words(n)) : Words{}};
}

// s is taken by value, so the library writes into a private copy and the caller's starting state
// stays as it was.
State by_library(const Function &f, const Words &x, const Words &y, int64_t n, State s) {
  // For one-argument functions y may be empty, so y.data() may be null; the adapters ignore it.
  f.library(s.r.data(), x.data(), y.data(), n, s.work.data(), s.table.data());
  return s;
}

// The gateway's call on the same starting state.
State by_gateway(const Function &f, const Words &x, const Words &y, int64_t n, State s) {
  // Each vector is copied into its own mxArray. n travels as a double scalar, which the gateway
  // reads as the precision.
  Array r = words(s.r), ax = words(x), ay = words(y), an = dbl(static_cast<double>(n)), work = words(s.work),
        table = words(s.table);
  // The argument order here must match the numbering in the refusal messages below, e.g. "argument
  // 3 (n)" for sqrt and "argument 5 (table)" for atan.
  std::vector<const mxArray *> a = {r.get(), ax.get()};
  if (f.y) a.push_back(ay.get());
  a.insert(a.end(), {an.get(), work.get()});
  if (f.table) a.push_back(table.get());
  const Plugin &p = plugin(f.gateway);
  mxArray *plhs[1] = {nullptr};
  // No outputs are requested, since the gateway writes its results into the r, work and table
  // arrays it is given.
  const int status = mxhost_call(p.entry, 0, plhs, static_cast<int>(a.size()), a.data());
  EXPECT_EQ(status, 0) << f.gateway << ": " << mxhost_error_message();
  EXPECT_EQ(plhs[0], nullptr) << f.gateway << " creates no result";
  // The arrays are read back after the call. The table is read only when it was passed; otherwise
  // it stays empty to match the library side.
  return {read(r), read(work), f.table ? read(table) : Words{}};
}

// r is compared as hex so failures print readably. work and table are compared word for word as
// well, so a gateway that leaves different scratch contents also fails.
void expect_same(const State &got, const State &expected, const std::string &what) {
  EXPECT_EQ(hex(got.r), hex(expected.r)) << what;
  EXPECT_EQ(got.work, expected.work) << what << ": work array";
  EXPECT_EQ(got.table, expected.table) << what << ": table";
}

// Converts v into an n+1 word number at precision n.
Words number(double v, int64_t n) {
  Words z(n + 1);
  morvel_float_dtolv(v, z.data(), n);
  return z;
}

// Covers up to 8 functions × 2 precisions × 5 values. Each pair of calls starts from one shared
// State, so any differing word is the gateway's doing.
TEST(FunctionGateways, EqualTheirLibraryCalls) {
  for (const Function *f : kFunctions) {
    for (int64_t n : {2, 5}) {
      for (double v : {0.375, 0.96875, 1.5, 3.25, -0.625}) {
        // Negative inputs to sqrt and log, and 1.5 and 3.25 for asin, are domain errors, which are
        // tested separately below.
        if ((f == &kSqrt || f == &kLog) && v < 0) continue;
        if (f == &kAsin && v > 1) continue;
        // y matters only for pow: 2.5 for positive bases, and 3.0 for -0.625, because a negative
        // base needs an integer exponent (-2 to the 0.5 is refused below).
        const Words x = number(v, n), y = number(f != &kPow ? 0.0 : v < 0 ? 3.0 : 2.5, n);
        const State s = start(*f, n);
        expect_same(by_gateway(*f, x, y, n, s), by_library(*f, x, y, n, s),
                    std::string(f->gateway) + " of " + std::to_string(v) + " at n = " + std::to_string(n));
      }
    }
  }
}

TEST(FunctionGateways, EdgeCases) {
  // A small precision keeps the work array at a few dozen words and the table at 2500.
  const int64_t n = 3;
  // sqrt in place: r is x.
  {
    // The expected root is computed into a separate r, so it does not depend on in-place
    // behaviour.
    const Words x = number(2.0, n), expected = by_library(kSqrt, x, {}, n, start(kSqrt, n)).r;
    Array ax = words(x), an = dbl(n), work = zeros(work_words(kSqrt, n));
    // The same array is passed as r and x, so the gateway must accept this overlap for sqrt.
    ASSERT_EQ(call("morvel_float_sqrt", 0, {ax.get(), ax.get(), an.get(), work.get()}).status, 0);
    EXPECT_EQ(hex(read(ax)), hex(expected));
  }
  // log twice with one table: the second call finds its rows filled and gives
  // the same result, the table unchanged.
  {
    const Words x = number(0.8125, n);
    const State first = by_gateway(kLog, x, {}, n, start(kLog, n));
    // Counts the zeros past the first n+2 words. Fewer zeros than words means the first call wrote
    // somewhere beyond the first row.
    EXPECT_NE(std::count(first.table.begin() + n + 2, first.table.end(), 0u), first.table.size() - n - 2)
        << "rows filled by the first call";
    State again = start(kLog, n);
    // The second call starts from the table the first one left, with a fresh r and work array.
    again.table = first.table;
    const State second = by_gateway(kLog, x, {}, n, again);
    EXPECT_EQ(hex(second.r), hex(first.r));
    // An identical table shows the second call wrote no new rows.
    EXPECT_EQ(second.table, first.table);
  }
  // sin(-0) = -0 and cos(+0) = 1.
  {
    // kSign alone is the -0 pattern and 0 is +0; per the comment above, num(n, kBias) is the
    // expected 1.
    const Words mz = lvtest::num(n, kSign), pz = lvtest::num(n, 0);
    // Only the first word is checked for sin(-0): the sign bit must be set and nothing else in
    // that word.
    EXPECT_EQ(by_gateway(kSin, mz, {}, n, start(kSin, n)).r[0], kSign);
    EXPECT_EQ(hex(by_gateway(kCos, pz, {}, n, start(kCos, n)).r), hex(lvtest::num(n, kBias)));
  }
  // A work array left dirty gives the result of a clean one.
  for (const Function *f : kFunctions) {
    const Words x = number(0.6875, n), y = number(1.25, n);
    // A marked work array stands for a dirty one. Only r is compared, since the two work arrays
    // start out different.
    EXPECT_EQ(hex(by_gateway(*f, x, y, n, start(*f, n, read(marked(work_words(*f, n))))).r),
              hex(by_library(*f, x, y, n, start(*f, n)).r))
        << f->gateway;
  }
  // Not domain errors: asin(+-1), a negative base with an integer exponent,
  // a zero base with a non-positive exponent (+infinity).
  for (double v : {1.0, -1.0}) {
    const Words x = number(v, n);
    // Both ±1 must be accepted and give the library's result, while 1 + 2^-52 is refused below.
    EXPECT_EQ(hex(by_gateway(kAsin, x, {}, n, start(kAsin, n)).r), hex(by_library(kAsin, x, {}, n, start(kAsin, n)).r));
  }
  // asin next to one (1 - |x| <= 2^-65) and just below that case
  for (uint64_t word1 : {~0ull, ~1ull}) {
    // Both values are negative with exponent kBias - 1. Their first mantissa words, all ones or
    // all ones but the lowest bit, put them on either side of the 2^-65 case named above.
    const Words x = lvtest::num(n, kSign | (kBias - 1), {word1, 0x123456789ull});
    EXPECT_EQ(hex(by_gateway(kAsin, x, {}, n, start(kAsin, n)).r), hex(by_library(kAsin, x, {}, n, start(kAsin, n)).r));
  }
  // An integer exponent lets a negative base through; only the sign of (-2)^3 = -8 is checked.
  const State cube = by_gateway(kPow, number(-2.0, n), number(3.0, n), n, start(kPow, n));
  EXPECT_EQ(cube.r[0] & kSign, kSign) << "(-2)^3 is negative";
  // 0 to the power -1 is +infinity, whose first word is kInf.
  EXPECT_EQ(by_gateway(kPow, number(0.0, n), number(-1.0, n), n, start(kPow, n)).r[0], kInf);
}

// ---- refusals ---------------------------------------------------------------------

Result refuse(const Function &f, const std::vector<const mxArray *> &a) { return refused(f.gateway, a); }

// Every case must fail with the identifier lumval:<gateway>:domain. -0 is refused like a negative
// for both sqrt and log.
TEST(FunctionGateways, DomainErrorsAreRefused) {
  const int64_t n = 2;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const Function &f;
    Words x, y;
    const char *message;
  } cases[] = {
      {kSqrt, number(-1.0, n), {}, nullptr},
      {kSqrt, number(-0.0, n), {}, nullptr},
      {kSqrt, number(-inf, n), {}, nullptr},
      {kLog, number(0.0, n), {}, nullptr},
      {kLog, number(-0.0, n), {}, nullptr},
      {kLog, number(-3.0, n), {}, nullptr},
      {kAsin, number(1.0 + 0x1p-52, n), {}, nullptr},
      {kAsin, lvtest::num(n, kBias, {0, 1}), {}, nullptr},  // 1 + 2^-128: beyond 1 in the last word
      {kAsin, number(-inf, n), {}, nullptr},
      {kPow, number(-2.0, n), number(0.5, n), nullptr},
      {kPow, number(-2.0, n), lvtest::num(n, kBias + 1, {0, 1}), nullptr},  // 2 + 2^-127
  };
  for (const Case &c : cases) {
    // Fresh arrays for each case: marked r and work, and a zero table of the full size, so only
    // the value of x or y can cause the refusal.
    Array r = marked(n + 1), x = words(c.x), y = words(c.y), an = dbl(n), work = marked(work_words(c.f, n)),
          table = zeros(table_words(n));
    std::vector<const mxArray *> a = {r.get(), x.get()};
    if (c.f.y) a.push_back(y.get());
    a.insert(a.end(), {an.get(), work.get()});
    if (c.f.table) a.push_back(table.get());
    const Result res = refuse(c.f, a);
    EXPECT_EQ(res.identifier, std::string("lumval:") + c.f.gateway + ":domain") << hex(c.x) << " " << res.message;
  }
}

// A table serves the precision it was filled at: one filled in advance or on
// use is taken, one filled at another precision is refused.
TEST(FunctionGateways, TablesServeOnePrecision) {
  // x3 is used at precision 3 to fill a table, which the second loop then offers at other
  // precisions.
  const Words x3 = number(0.8, 3);
  for (int64_t n : {2, 3, 9}) {
    Words table(table_words(n));
    // Filled in advance with rows of n+2 words, the width the gateway uses at precision n.
    morvel_init_reciprocal_table(table.data(), n + 2);
    State s = start(kLog, n);
    s.table = table;
    const Words x = number(0.8, n);
    // A table filled in advance must give the same result as the library filling an empty one on
    // use.
    EXPECT_EQ(hex(by_gateway(kLog, x, {}, n, s).r), hex(by_library(kLog, x, {}, n, start(kLog, n)).r)) << n;
  }
  for (int64_t other : {2, 4, 5}) {
    // The table and work array are sized for n = 5, so size checks pass at every precision tried.
    // The table is filled at n = 3 by the first call.
    Array table = zeros(table_words(5));
    Array r = zeros(4), x = words(x3), n3 = dbl(3), work = zeros(work_words(kLog, 5));
    ASSERT_EQ(call("morvel_float_log", 0, {r.get(), x.get(), n3.get(), work.get(), table.get()}).status, 0);
    Array r2 = zeros(other + 1), x2 = words(number(0.8, other)), an = dbl(other);
    // The same table, now filled at precision 3, is offered at 2, 4 and 5, both smaller and
    // larger. Each must be refused with the :table identifier.
    const Result res = refused("morvel_float_log", {r2.get(), x2.get(), an.get(), work.get(), table.get()});
    EXPECT_EQ(res.identifier, "lumval:morvel_float_log:table") << res.message;
  }
}

// At the largest precision every function gateway keeps within the stack
// budget of a call. (Arguments with short series: a product or two at
// n = 1022 takes about a millisecond, a full series thousands of them.)
TEST(FunctionGateways, LargestPrecisionFitsTheStack) {
  // 1022 is the largest precision the gateways accept, per the precision refusal message below.
  const int64_t n = 1022;
  Words near_one = number(1.0, n);
  near_one[16] = 1;  // 1 + 2^-1024
  const Words tiny = lvtest::num(n, kBias - 1000), two = number(2.0, n), one = number(1.0, n);
  for (const Function *f : kFunctions) {
    // sqrt gets 2, log and pow get a value just above one, and the rest get a tiny value. This
    // keeps each series short, as the comment above explains.
    const Words &x = f == &kSqrt ? two : f == &kLog || f == &kPow ? near_one : tiny;
    Array r = zeros(n + 1), ax = words(x), ay = words(one), an = dbl(n), work = zeros(work_words(*f, n)),
          table = zeros(table_words(n));
    size_t bytes = 0;
    // The argument list follows the flags. pow, the only one with y, also passes the table.
    const Result res =
        f->y ? call_measured(f->gateway, 0, {r.get(), ax.get(), ay.get(), an.get(), work.get(), table.get()}, &bytes)
        : f->table ? call_measured(f->gateway, 0, {r.get(), ax.get(), an.get(), work.get(), table.get()}, &bytes)
                   : call_measured(f->gateway, 0, {r.get(), ax.get(), an.get(), work.get()}, &bytes);
    EXPECT_EQ(res.status, 0) << f->gateway << ": " << res.message;
    // call_measured reports the stack bytes used by the call, which must not exceed the gateway
    // budget.
    EXPECT_LE(bytes, lumval::mex::stack::budget) << f->gateway;
    std::printf("%-20s %8zu bytes of stack at n = 1022\n", f->gateway, bytes);
  }
}

TEST(FunctionGateways, RefuseBadCallsBeforeTouchingAnything) {
  const int64_t n = 2;
  const Words one = number(1.0, n), minus_two = number(-2.0, n), three = number(3.0, n);
  // Each Refusal gives the gateway, a builder for fresh arguments, a pair of zero-based argument
  // indices made to share storage (-1 for none), and the exact identifier and message. For
  // example, 0 and 3 are r and work, reported as arguments 1 and 4.
  const Refusal cases[] = {
      {"morvel_float_log", [&] { return args(zeros(3), words(one), dbl(n), zeros(12)); }, -1, -1,
       "lumval:morvel_float_log:nrhs", "morvel_float_log needs 5 arguments (r, x, n, work, table), got 4"},
      {"morvel_float_pow",
       [&] { return args(zeros(3), words(one), make(mxhost_cell, 1, 3), dbl(n), zeros(12), zeros(2000)); }, -1, -1,
       "lumval:morvel_float_pow:class", "argument 3 (y) must be a full numeric, char or logical array"},
      {"morvel_float_sqrt", [&] { return args(zeros(3), words(one), dbl(1), zeros(16)); }, -1, -1,
       "lumval:morvel_float_sqrt:precision", "argument 3 (n) must be a precision from 2 to 1022, got 1"},
      {"morvel_float_exp", [&] { return args(zeros(1024), zeros(1024), dbl(1023), zeros(2050)); }, -1, -1,
       "lumval:morvel_float_exp:precision", "argument 3 (n) must be a precision from 2 to 1022, got 1023"},
      {"morvel_float_asin", [&] { return args(zeros(2), words(one), dbl(n), zeros(20)); }, -1, -1,
       "lumval:morvel_float_asin:size", "argument 1 (r) must hold at least 3 words of 64 bits (n+1); it holds 2 words"},
      {"morvel_float_exp", [&] { return args(zeros(3), words(one), dbl(n), zeros(7)); }, -1, -1,
       "lumval:morvel_float_exp:size",
       "argument 4 (work) must hold at least 8 words of 64 bits (2n+4); it holds 7 words"},
      {"morvel_float_atan", [&] { return args(zeros(3), words(one), dbl(n), zeros(8), zeros(1999)); }, -1, -1,
       "lumval:morvel_float_atan:size",
       "argument 5 (table) must hold at least 2000 words of 64 bits (500 rows of n+2 words); it holds 1999 words"},
      {"morvel_float_sqrt", [&] { return args(zeros(3), words(minus_two), dbl(n), zeros(16)); }, -1, -1,
       "lumval:morvel_float_sqrt:domain", "argument 2 (x) must not be negative or -0 for the square root"},
      // storage shared where the call would read what it wrote
      {"morvel_float_sin", [&] { return args(zeros(8), words(one), dbl(n)); }, 0, 3, "lumval:morvel_float_sin:overlap",
       "arguments 4 (work) and 1 (r) must not share storage"},
      {"morvel_float_log", [&] { return args(zeros(3), words(one), dbl(n), zeros(2000)); }, 3, 4,
       "lumval:morvel_float_log:overlap", "arguments 5 (table) and 4 (work) must not share storage"},
      {"morvel_float_pow", [&] { return args(words(three), words(one), dbl(n), zeros(12), zeros(2000)); }, 0, 2,
       "lumval:morvel_float_pow:overlap", "arguments 1 (r) and 3 (y) must not share storage"},
      {"morvel_float_pow", [&] { return args(words(minus_two), words(three), dbl(n), zeros(12), zeros(2000)); }, 0, 1,
       "lumval:morvel_float_pow:overlap", "arguments 1 (r) and 2 (x) must not share storage"},
  };
  // Each case is built and checked on its own, so one refusal cannot leave state for the next.
  for (const Refusal &c : cases) expect_refusal(c);
  // A positive base may be overwritten by its power.
  Array x = words(number(2.0, n)), y = words(three), an = dbl(n), work = zeros(12), table = zeros(2000);
  // With base 2, r sharing x is accepted, whereas the same sharing with base -2 is refused above.
  ASSERT_EQ(call("morvel_float_pow", 0, {x.get(), x.get(), y.get(), an.get(), work.get(), table.get()}).status, 0);
  // The expected 2^3 is computed by the library into a separate r.
  EXPECT_EQ(hex(read(x)), hex(by_library(kPow, number(2.0, n), three, n, start(kPow, n)).r));
}

}  // namespace
