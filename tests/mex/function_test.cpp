// The elementary function gateways, run through their plug-ins in the MEX
// host: each result (and work array and table) equals the library call's,
// word for word; the edge cases of the reciprocal table, signed zeros and
// dirty work arrays; domain errors and bad calls refused before anything is
// touched, the host going on.
#include <gtest/gtest.h>

#include "harness.h"
#include "lumval.h"

using namespace mextest;
using lvtest::hex;
using lvtest::kBias;
using lvtest::kInf;
using lvtest::kSign;

namespace {

// Every library function through one signature: r, x, y, n, work, table.
using Library = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t, uint64_t *, uint64_t *);

struct Function {
  const char *gateway;
  bool y, table;
  uint64_t work_per_n, work_extra;
  Library library;
};

const Function kSqrt = {"morvel_float_sqrt", false, false, 4, 8,
                        [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                          return morvel_float_sqrt(r, x, n, w);
                        }};
const Function kExp = {"morvel_float_exp", false, false, 2, 4,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                         return morvel_float_exp(r, x, n, w);
                       }};
const Function kSin = {"morvel_float_sin", false, false, 2, 4,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                         return morvel_float_sin(r, x, n, w);
                       }};
const Function kCos = {"morvel_float_cos", false, false, 2, 4,
                       [](uint64_t *r, const uint64_t *x, const uint64_t *, int64_t n, uint64_t *w, uint64_t *) {
                         return morvel_float_cos(r, x, n, w);
                       }};
const Function *const kFunctions[] = {&kSqrt, &kExp, &kSin, &kCos};

size_t work_words(const Function &f, int64_t n) { return f.work_per_n * n + f.work_extra; }
size_t table_words(int64_t n) { return 500 * (n + 2); }

// What a call leaves: the result, the work array and the table.
struct State {
  Words r, work, table;
};

// The starting state: r marked, the work array as given (zeros by default),
// the table all zero.
State start(const Function &f, int64_t n, Words work = {}) {
  return {read(marked(n + 1)), work.empty() ? Words(work_words(f, n)) : work,
          f.table ? Words(table_words(n)) : Words{}};
}

State by_library(const Function &f, const Words &x, const Words &y, int64_t n, State s) {
  f.library(s.r.data(), x.data(), y.data(), n, s.work.data(), s.table.data());
  return s;
}

// The gateway's call on the same starting state.
State by_gateway(const Function &f, const Words &x, const Words &y, int64_t n, State s) {
  Array r = words(s.r), ax = words(x), ay = words(y), an = dbl(static_cast<double>(n)), work = words(s.work),
        table = words(s.table);
  std::vector<const mxArray *> a = {r.get(), ax.get()};
  if (f.y) a.push_back(ay.get());
  a.insert(a.end(), {an.get(), work.get()});
  if (f.table) a.push_back(table.get());
  const Plugin &p = plugin(f.gateway);
  mxArray *plhs[1] = {nullptr};
  const int status = mxhost_call(p.entry, 0, plhs, static_cast<int>(a.size()), a.data());
  EXPECT_EQ(status, 0) << f.gateway << ": " << mxhost_error_message();
  EXPECT_EQ(plhs[0], nullptr) << f.gateway << " creates no result";
  return {read(r), read(work), f.table ? read(table) : Words{}};
}

void expect_same(const State &got, const State &expected, const std::string &what) {
  EXPECT_EQ(hex(got.r), hex(expected.r)) << what;
  EXPECT_EQ(got.work, expected.work) << what << ": work array";
  EXPECT_EQ(got.table, expected.table) << what << ": table";
}

Words number(double v, int64_t n) {
  Words z(n + 1);
  morvel_float_dtolv(v, z.data(), n);
  return z;
}

TEST(FunctionGateways, EqualTheirLibraryCalls) {
  for (const Function *f : kFunctions) {
    for (int64_t n : {2, 5}) {
      for (double v : {0.375, 0.96875, 1.5, 3.25, -0.625}) {
        if (f == &kSqrt && v < 0) continue;
        const Words x = number(v, n), y = number(0.0, n);
        const State s = start(*f, n);
        expect_same(by_gateway(*f, x, y, n, s), by_library(*f, x, y, n, s),
                    std::string(f->gateway) + " of " + std::to_string(v) + " at n = " + std::to_string(n));
      }
    }
  }
}

TEST(FunctionGateways, EdgeCases) {
  const int64_t n = 3;
  // sqrt in place: r is x.
  {
    const Words x = number(2.0, n), expected = by_library(kSqrt, x, {}, n, start(kSqrt, n)).r;
    Array ax = words(x), an = dbl(n), work = zeros(work_words(kSqrt, n));
    ASSERT_EQ(call("morvel_float_sqrt", 0, {ax.get(), ax.get(), an.get(), work.get()}).status, 0);
    EXPECT_EQ(hex(read(ax)), hex(expected));
  }
  // sin(-0) = -0 and cos(+0) = 1.
  {
    const Words mz = lvtest::num(n, kSign), pz = lvtest::num(n, 0);
    EXPECT_EQ(by_gateway(kSin, mz, {}, n, start(kSin, n)).r[0], kSign);
    EXPECT_EQ(hex(by_gateway(kCos, pz, {}, n, start(kCos, n)).r), hex(lvtest::num(n, kBias)));
  }
  // A work array left dirty gives the result of a clean one.
  for (const Function *f : kFunctions) {
    const Words x = number(0.6875, n), y = number(1.25, n);
    EXPECT_EQ(hex(by_gateway(*f, x, y, n, start(*f, n, read(marked(work_words(*f, n))))).r),
              hex(by_library(*f, x, y, n, start(*f, n)).r))
        << f->gateway;
  }
}

// ---- refusals ---------------------------------------------------------------------

Result refuse(const Function &f, const std::vector<const mxArray *> &a) { return refused(f.gateway, a); }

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
  };
  for (const Case &c : cases) {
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

}  // namespace
