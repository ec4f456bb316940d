// The stack a gateway call takes: the heaviest calls each gateway accepts
// stay within the budget of a call and within what the frame states for
// them; one step beyond, the call is refused instead of overflowing the
// host's stack.
#include "mex/stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/mex/harness.h"

using namespace mextest;
namespace stack = lumval::mex::stack;

namespace {

const Words kOne = {0x3FFFFFFFFFFFFFFFull};

// A number of precision n: x with its mantissa words set to a pattern.
Array number(uint64_t n, uint64_t exponent = 0x3FFFFFFFFFFFFFFFull) {
  Words w(n + 1, 0x9E3779B97F4A7C15ull);
  w[0] = exponent;
  return words(w);
}

// k levels of parentheses, each with an addition and a product waiting.
std::string waiting(int k) {
  std::string s;
  for (int i = 0; i < k; ++i) s += "1+2*(";
  return s + "3" + std::string(k, ')');
}

struct Measured {
  Result result;
  size_t bytes;
};

Measured measure(const char *gateway, std::vector<Array> args, int nlhs = 0) {
  std::vector<const mxArray *> prhs;
  for (const Array &a : args) prhs.push_back(a.get());
  Measured m{};
  switch (prhs.size()) {
    case 3:
      m.result = call_measured(gateway, nlhs, {prhs[0], prhs[1], prhs[2]}, &m.bytes);
      break;
    default:
      m.result = call_measured(gateway, nlhs, {prhs[0], prhs[1], prhs[2], prhs[3]}, &m.bytes);
      break;
  }
  return m;
}

// The deepest waiting() text the expression gateway takes at precision n.
int deepest_accepted(uint64_t n) {
  int lo = 0, hi = 200;  // waiting(lo) is accepted
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    Array t = text(waiting(mid)), z = zeros(n + 1), an = dbl(static_cast<double>(n));
    if (call("morvel_float_etolv", 0, {t.get(), z.get(), an.get()}).status == 0) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

TEST(Stack, HeaviestCallsFitTheBudget) {
  const uint64_t mul_max = stack::largest_fitting(stack::product, 1, UINT64_MAX);
  const uint64_t div_max = stack::largest_fitting(stack::quotient, 1, UINT64_MAX);
  ASSERT_EQ(mul_max, 18504u);
  ASSERT_EQ(div_max, 63421u);
  const int deep_1022 = deepest_accepted(1022);
  EXPECT_EQ(deep_1022, 45);               // 90 operations waiting at the largest precision
  EXPECT_EQ(deepest_accepted(127), 200);  // up to the nesting limit at small ones
  EXPECT_LT(deepest_accepted(128), 200);
  const std::string pi_literal = "3.14159265358979323846264338327950288419716939937510";
  struct Case {
    std::string what;
    const char *gateway;
    std::function<std::vector<Array>()> arguments;
    uint64_t stated;  // what the frame counts for the call, beside its frames
  } cases[] = {
      {"mul high-half", "morvel_float_mul", [] { return args(zeros(720), number(719), number(719), dbl(719)); },
       stack::product(719)},
      {"mul Karatsuba", "morvel_float_mul", [] { return args(zeros(721), number(720), number(720), dbl(720)); },
       stack::product(720)},
      {"mul largest", "morvel_float_mul",
       [&] { return args(zeros(mul_max + 1), number(mul_max), number(mul_max), dbl(mul_max)); },
       stack::product(mul_max)},
      // (the division is quadratic: its linear scratch is measured at a
      // precision that takes milliseconds)
      {"div", "morvel_float_div",
       [] {
         Array y = number(6000);
         static_cast<uint64_t *>(mxGetData(y.get()))[1] = 0x8000000000000000ull;
         return args(zeros(6001), number(6000), std::move(y), dbl(6000));
       },
       stack::quotient(6000)},
      {"etolv literals", "morvel_float_etolv",
       [&] {
         return args(text("(((" + pi_literal + "*-" + pi_literal + "e-7)/#pi)+@3fffffffffffffff)"), zeros(1023),
                     dbl(1022));
       },
       stack::expression(1022, 4096)},
      {"etolv waiting", "morvel_float_etolv", [&] { return args(text(waiting(deep_1022)), zeros(1023), dbl(1022)); },
       stack::expression(1022, 512 + static_cast<uint64_t>(deep_1022) * (512 + 2 * (256 + 8 * 1024)))},
      {"etolv 200 levels", "morvel_float_etolv", [] { return args(text(waiting(200)), zeros(128), dbl(127)); },
       stack::expression(127, 512 + 200 * (512 + 2 * (256 + 8 * 128)))},
      {"convert_pow", "morvel_convert_pow",
       [] { return args(number(1022, 0x3FFFFFFFFFFFFFFFull + 100000), zeros(1), zeros(1024), dbl(1022)); },
       stack::decimal(1022)},
      {"ctolv", "morvel_float_ctolv", [] { return args(text("pi"), zeros(1025), dbl(1024)); }, lumval::kTextBytes},
  };
  for (const Case &c : cases) {
    const Measured m = measure(c.gateway, c.arguments());
    EXPECT_EQ(m.result.status, 0) << c.what << ": " << m.result.message;
    EXPECT_LE(m.bytes, stack::budget) << c.what;
    EXPECT_LE(m.bytes, c.stated + stack::call_frames) << c.what;
    std::printf("%-18s %8zu bytes of stack (stated %llu)\n", c.what.c_str(), m.bytes,
                static_cast<unsigned long long>(c.stated + stack::call_frames));
  }
  // The formatters at their longest texts.
  for (const char *gateway : {"morvel_fixed_format", "morvel_scientific_format"}) {
    Array control = words({4 | uint64_t{65500} << 16}), d = words({3, 0x243F6A8885A308D3ull, 0, 0}), e = words({20});
    size_t bytes = 0;
    Result r = call_measured(gateway, 1, {control.get(), d.get(), e.get()}, &bytes);
    EXPECT_EQ(r.status, 0) << gateway << ": " << r.message;
    EXPECT_LE(bytes, lumval::kTextBytes + stack::formatter + stack::call_frames) << gateway;
  }
  // One step beyond: refused.
  {
    Array t = text(waiting(deep_1022 + 1)), z = zeros(1023), n = dbl(1022);
    Result r = call("morvel_float_etolv", 0, {t.get(), z.get(), n.get()});
    EXPECT_EQ(r.identifier, "lumval:morvel_float_etolv:precision") << r.message;
  }
}

}  // namespace
