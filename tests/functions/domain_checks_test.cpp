// The domain tests that the gateways ask before calling a function agree with
// the function itself: refused exactly when the call would end the process.
#include "functions/domain_checks.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/oracle.h"

using namespace lvtest;
using namespace lumval::domain_checks;

namespace {

// One precision serves every case; each lambda captures its arguments by value, since it runs in a
// child process.
constexpr int64_t n = 3;

struct Case {
  std::string what;
  // The negation of the checker's domain_error answer, so true means the checker accepts the call.
  bool ok;                     // the domain test's verdict
  std::function<void()> call;  // the function on the same arguments
};

// A zero-filled array of the given number of words, used as scratch space or a table.
Words work(int64_t words) { return Words(static_cast<size_t>(words), 0); }

Case log_case(const Words &x) {
  return {"log " + hex(x), !log_domain_error(x.data()), [x] {
            // The log and pow calls get 3n+6 work words and a zero table of 500(n+2) words, the
            // same sizes TableCall uses.
            Words r(n + 1), w = work(3 * n + 6), t = work(500 * (n + 2));
            morvel_float_log(r.data(), x.data(), n, w.data(), t.data());
          }};
}
Case pow_case(const Words &x, const Words &y) {
  return {"pow " + hex(x) + " ^ " + hex(y), !pow_domain_error(x.data(), y.data(), n), [x, y] {
            Words r(n + 1), w = work(3 * n + 6), t = work(500 * (n + 2));
            morvel_float_pow(r.data(), x.data(), y.data(), n, w.data(), t.data());
          }};
}
Case pow_long_case(const Words &x, int64_t e) {
  // The exponent is a plain int64_t, so the cases reach INT64_MIN and INT64_MAX, the extremes of
  // an integer power of zero.
  return {"pow_long " + hex(x) + " ^ " + std::to_string(e), !pow_long_domain_error(x.data(), e), [x, e] {
            Words r(n + 1), w = work(2 * n + 4);
            morvel_float_pow_long(r.data(), x.data(), e, n, w.data());
          }};
}
Case asin_case(const Words &x) {
  return {"asin " + hex(x), !asin_domain_error(x.data(), n), [x] {
            Words r(n + 1), w = work(5 * n + 10);
            morvel_float_asin(r.data(), x.data(), n, w.data());
          }};
}

// big_odd is 2^192 * (1 + 2^-192) = 2^192 + 1, an odd integer at n = 3. just_fraction, one
// exponent lower, is 2^191 + 1/2 and so not an integer. Both probe how pow treats the parity of a
// huge exponent of -2.
TEST(DomainChecks, RefusesExactlyWhatEndsTheProcess) {
  const Words zero = num(n, 0), minus_zero = num(n, kSign), one = num(n, kBias), minus_one = num(n, kSign | kBias);
  const Words inf = num(n, kInf), minus_inf = num(n, kSign | kInf), half = num(n, kBias - 1);
  const Words tiny = num(n, 1), minus_two = num(n, kSign | (kBias + 1));
  const Words big_odd = num(n, kBias + 64 * n, {0, 0, 1}), just_fraction = num(n, kBias + 64 * n - 1, {0, 0, 1});
  const std::vector<Case> cases = {
      log_case(tiny),
      log_case(inf),
      log_case(zero),
      log_case(minus_zero),
      log_case(minus_one),
      log_case(minus_inf),
      pow_case(zero, minus_one),
      pow_case(minus_zero, half),
      pow_case(minus_two, num(n, kBias + 1, {1ull << 63})),  // -2 ^ 3
      pow_case(minus_two, big_odd),
      pow_case(minus_two, inf),
      pow_case(minus_two, minus_zero),
      pow_case(minus_two, half),
      pow_case(minus_two, just_fraction),
      pow_case(minus_inf, num(n, kBias + 1, {1ull << 62})),
      pow_case(minus_two, tiny),
      pow_long_case(zero, 1),
      pow_long_case(minus_zero, INT64_MAX),
      pow_long_case(tiny, INT64_MIN),
      pow_long_case(zero, 0),
      pow_long_case(minus_zero, -1),
      pow_long_case(zero, INT64_MIN),
      asin_case(one),
      asin_case(minus_one),
      asin_case(num(n, kBias - 1, {~0ull, ~0ull, ~0ull})),
      asin_case(minus_zero),
      asin_case(num(n, kBias, {0, 0, 1})),
      asin_case(num(n, kSign | (kBias + 1))),
      asin_case(inf),
      asin_case(minus_inf),
  };
  for (const Case &c : cases) {
    // Running each call in a child lets an ending process be observed without stopping the test
    // run.
    const ChildResult r = run_in_child(c.call);
    // A crash by signal is neither a verdict nor a success, so ASSERT stops at once rather than
    // comparing the status.
    ASSERT_TRUE(r.exited) << c.what << " signal " << r.signal;
    // Exit status 0 must hold exactly when the checker accepts. Any nonzero exit counts as
    // refused.
    EXPECT_EQ(r.status == 0, c.ok) << c.what << ": " << r.err;
  }
}

}  // namespace
