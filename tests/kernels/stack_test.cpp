// The stack each routine takes stays within what the public header states
// (the lumval_stack_* figures, LUMVAL_STACK_SMALL for the rest), measured on
// a thread whose stack was filled with a pattern. The arguments are chosen
// for the deepest path (the reduction of a huge argument at 1024 words, the
// Karatsuba product, the longest texts) and short series, so that even the
// functions at n = 1022 take milliseconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumval.h"
#include "tests/support/oracle.h"
#include "tests/support/stack_use.h"

using namespace lvtest;

namespace {

#if defined(LVTEST_ASAN)
// Sanitizer builds measure larger frames than the header's figures allow for, so each test here
// checks this constant and skips itself.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// One measured call: the name printed on failure, the call itself (capturing the test's buffers by
// reference), and the header's figure that stack_used must not exceed.
struct Case {
  const char *name;
  std::function<void()> run;
  uint64_t stated;
};

// Runs each case once (the loader's binding and other first-use work done),
// then measures it.
void expect_within(const std::vector<Case> &cases, int64_t n) {
  // Cases run in list order on the same buffers, so a case may see what an earlier one wrote.
  for (const Case &c : cases) {
    // The untimed first run keeps first-use work such as lazy symbol binding out of the
    // measurement, so only the routine's own frames are counted.
    c.run();
    const size_t used = stack_used(c.run);
    // EXPECT rather than ASSERT, so every case is still measured and reported after one exceeds
    // its figure.
    EXPECT_LE(used, c.stated) << c.name << " at n = " << n;
  }
}

// A number of precision n with every mantissa word set.
Words number(int64_t n, uint64_t exponent_word) {
  // Every mantissa word holds the same pattern, so no word is zero at any n; only the exponent
  // word varies between callers.
  Words x(static_cast<size_t>(n + 1), 0x9E3779B97F4A7C15ull);
  x[0] = exponent_word;
  return x;
}

TEST(Stack, ArithmeticAndConversions) {
  if (kSanitized) GTEST_SKIP() << "AddressSanitizer enlarges the stack frames";
  Rng rng(99);
  // One output buffer for both format cases, with room for the 60000 places requested below.
  std::vector<char> text(70000);
  for (int64_t n : {1, 2, 16, 17, 64, 300, 719, 720, 1022, 1024, 2500}) {
    const Words a = random_number(rng, n, 0, 0), b = random_number(rng, n);
    Words c(static_cast<size_t>(n + 2)), digits(static_cast<size_t>(n + 2));
    // e10 and first are outputs; `&(first = 0)` in array_idiv resets first before each run, so the
    // warm-up and the measured run start alike.
    int64_t e10 = 0, first = 0;
    // length sits in the low 16 bits and places above them, so the OR keeps both: at n = 1022,
    // length is 1024 and the packed word is 3932160000 | 1024 = 3932161024; n + 2 stays below
    // 65536 for every n listed.
    const uint64_t places = uint64_t{60000} << 16, length = static_cast<uint64_t>(n + 2);
    std::vector<Case> cases = {
        {"float_mul", [&] { morvel_float_mul(c.data(), a.data(), b.data(), n); }, lumval_stack_product(n)},
        {"float_mul_h", [&] { morvel_float_mul_h(c.data(), a.data(), b.data(), n); }, lumval_stack_product(n)},
        {"float_mul_k", [&] { morvel_float_mul_k(c.data(), a.data(), b.data(), n); }, lumval_stack_product(n)},
        {"array_mul", [&] { morvel_array_mul(c.data(), a.data(), b.data(), n); }, lumval_stack_product(n)},
        {"array_mul_h", [&] { morvel_array_mul_h(c.data(), a.data(), b.data(), n); }, lumval_stack_product(n)},
        {"array_mul_k", [&] { morvel_array_mul_k(c.data(), a.data(), b.data(), n); }, lumval_stack_product(n)},
        // squares (both operands the same storage) take their own path
        {"float_mul_h square", [&] { morvel_float_mul_h(c.data(), a.data(), a.data(), n); }, lumval_stack_product(n)},
        {"float_mul_k square", [&] { morvel_float_mul_k(c.data(), a.data(), a.data(), n); }, lumval_stack_product(n)},
        {"array_mul_h square", [&] { morvel_array_mul_h(c.data(), a.data(), a.data(), n); }, lumval_stack_product(n)},
        {"float_div", [&] { morvel_float_div(c.data(), a.data(), b.data(), n); }, lumval_stack_quotient(n)},
        {"float_add", [&] { morvel_float_add(c.data(), a.data(), b.data(), n); }, LUMVAL_STACK_SMALL},
        {"float_sub", [&] { morvel_float_sub(c.data(), a.data(), b.data(), n); }, LUMVAL_STACK_SMALL},
        {"float_imul", [&] { morvel_float_imul(c.data(), a.data(), -7, n); }, LUMVAL_STACK_SMALL},
        {"float_idiv", [&] { morvel_float_idiv(c.data(), a.data(), -7, n); }, LUMVAL_STACK_SMALL},
        {"float_lt", [&] { morvel_float_lt(a.data(), a.data(), n); }, LUMVAL_STACK_SMALL},
        {"float_ltolv", [&] { morvel_float_ltolv(c.data(), -7, n); }, LUMVAL_STACK_SMALL},
        {"round_near", [&] { morvel_float_round_near(c.data(), ~0ull, n); }, LUMVAL_STACK_SMALL},
        {"array_add", [&] { morvel_array_add(c.data(), a.data(), b.data(), n); }, LUMVAL_STACK_SMALL},
        {"array_imul", [&] { morvel_array_imul(c.data(), a.data(), 7, n); }, LUMVAL_STACK_SMALL},
        {"array_idiv", [&] { morvel_array_idiv(c.data(), a.data(), 7, n, &(first = 0)); }, LUMVAL_STACK_SMALL},
        {"ctolv", [&] { morvel_float_ctolv("napier", c.data(), n); }, LUMVAL_STACK_SMALL},
        {"htolv", [&] { morvel_float_htolv("3fffffffffffffff:1:2:3", c.data(), n); }, LUMVAL_STACK_SMALL},
        {"dtolv", [&] { morvel_float_dtolv(-0.1, c.data(), n); }, LUMVAL_STACK_SMALL},
        {"lvtod", [&] { morvel_float_lvtod(a.data()); }, LUMVAL_STACK_SMALL},
        {"atolv", [&] { morvel_float_atolv("-1.2345678901234567890123456789", c.data(), n); }, lumval_stack_decimal(n)},
    };
    // The decimal conversion and both formats are added only at n up to 1022; at 1024 and 2500 the
    // other cases are measured alone.
    if (n <= 1022) {
      cases.push_back(
          {"convert_pow", [&] { morvel_convert_pow(a.data(), &e10, digits.data(), n); }, lumval_stack_decimal(n)});
      cases.push_back({"fixed_format",
                       [&] {
                         // Reset inside the call because convert_pow, run earlier on the same
                         // buffer, writes digits; both runs of the format case then see the same
                         // first word.
                         digits[0] = 3;
                         morvel_fixed_format(length | places, digits.data(), 1000, text.data());
                       },
                       LUMVAL_STACK_FORMAT});
      cases.push_back({"scientific_format",
                       [&] {
                         digits[0] = 3;
                         morvel_scientific_format(length | places, digits.data(), -1000, text.data());
                       },
                       LUMVAL_STACK_FORMAT});
    }
    // The label is n itself here; the expression test packs the depth into it.
    expect_within(cases, n);
  }
}

// The expression reader: a base and two waiting operands per level of
// parentheses, at precisions around the sizes of its operand numbers.
TEST(Stack, ExpressionsByDepth) {
  if (kSanitized) GTEST_SKIP() << "AddressSanitizer enlarges the stack frames";
  for (int64_t n : {1, 4, 512, 1022}) {
    // Depth 0 is the bare expression, 1 a single level, 200 the deep case the stated figure grows
    // with.
    for (int depth : {0, 1, 200}) {
      std::string expression;
      for (int i = 0; i < depth; ++i) expression += "1+2*(";
      // At depth 1 the text is "1+2*(1.5*2/#pi-@3fffffffffffffff)"; each level adds one "1+2*("
      // and one closing parenthesis.
      expression += "1.5*2/#pi-@3fffffffffffffff" + std::string(static_cast<size_t>(depth), ')');
      Words dest(static_cast<size_t>(n + 1));
      expect_within({{"etolv", [&] { morvel_float_etolv(expression.c_str(), dest.data(), n); },
                      lumval_stack_expression(n, depth)}},
                    n * 1000 + depth);
    }
  }
}

TEST(Stack, Functions) {
  if (kSanitized) GTEST_SKIP() << "AddressSanitizer enlarges the stack frames";
  for (int64_t n : {1, 2, 17, 300, 720, 1022}) {
    const size_t words = static_cast<size_t>(n + 1);
    // Sizes follow words = n + 1: at n = 300, dst has 302 words, work 1510 and table 500 · 302 =
    // 151000.
    Words r(words), dst(words + 1), work(5 * words + 5), table(500 * (words + 1));
    const Words huge = number(n, kBias + 65000);  // reduced at 1024 words
    const Words tiny = number(n, kBias - 700);    // short series
    const Words above = number(n, kBias + 700);   // atan through the reciprocal
    const Words one = number(n, kBias);           // decimal output without a series
    // -(2^59 ln 2 and one unit): exp's widest reduction, a short series, a quotient
    Words large(words);
    morvel_float_ctolv("ln2", large.data(), n);
    // Adds one to the last, least significant mantissa word, the "one unit" of the comment above.
    ++large[words - 1];
    // The exponent word is raised by 59 first and the sign flag ORed on afterwards.
    large[0] = kSign | (large[0] + 59);
    Words near_one(words, 0), below_one(words, ~0ull), three(words, 0);
    near_one[0] = kBias;
    // For n > 1 the word at index n/2 is set (word 150 at n = 300); at n = 1 index 1 is the only
    // mantissa word.
    near_one[static_cast<size_t>(n > 1 ? n / 2 : 1)] = 1;  // ln: a short series
    // All words, exponent included, start as ones; only the exponent word is then lowered.
    below_one[0] = kBias - 1;                              // asin: the reflection, then a short series
    three[0] = kBias + 1;
    three[1] = kSign;
    // Output slots for add_reduction and morvel_modf; their values are not checked.
    int64_t k = 0;
    uint64_t out = 0;
    // Sized to the 70000 passed as the field length to both Fortran formats, whose widths (66000
    // and 19000) fit within it.
    std::vector<char> field(70000);
    std::vector<Case> cases = {
        {"exp", [&] { morvel_float_exp(r.data(), large.data(), n, work.data()); }, LUMVAL_STACK_SERIES},
        {"log", [&] { morvel_float_log(r.data(), near_one.data(), n, work.data(), table.data()); },
         LUMVAL_STACK_SERIES},
        {"pow", [&] { morvel_float_pow(r.data(), near_one.data(), tiny.data(), n, work.data(), table.data()); },
         LUMVAL_STACK_SERIES},
        {"atan", [&] { morvel_float_atan(r.data(), above.data(), n, work.data(), table.data()); }, LUMVAL_STACK_SERIES},
        {"asin", [&] { morvel_float_asin(r.data(), below_one.data(), n, work.data()); }, LUMVAL_STACK_SERIES},
        {"add_reduction", [&] { morvel_add_reduction(huge.data(), 3, dst.data(), n, &k); }, LUMVAL_STACK_SERIES},
        {"array_exp", [&] { morvel_array_exp(tiny.data(), dst.data(), n); }, LUMVAL_STACK_SERIES},
        {"array_sin", [&] { morvel_array_sin(tiny.data(), dst.data(), n); }, LUMVAL_STACK_SERIES},
        {"array_cos", [&] { morvel_array_cos(tiny.data(), dst.data(), n); }, LUMVAL_STACK_SERIES},
        {"array_log", [&] { morvel_array_log(tiny.data(), dst.data(), table.data(), n); }, LUMVAL_STACK_SERIES},
        {"atan_horner", [&] { morvel_atan_horner(tiny.data(), dst.data(), table.data(), n); }, LUMVAL_STACK_SERIES},
        {"invadd", [&] { morvel_invadd(dst.data(), 700, table.data(), 1, n + 1); }, LUMVAL_STACK_SERIES},
        {"load_ln2", [&] { morvel_load_ln2(huge[0], dst.data(), n); }, LUMVAL_STACK_SERIES},
        {"sqrt", [&] { morvel_float_sqrt(r.data(), huge.data(), n, work.data()); }, lumval_stack_product(n + 1)},
        {"pow_long", [&] { morvel_float_pow_long(r.data(), huge.data(), -5, n, work.data()); },
         lumval_stack_arithmetic(n + 1)},
        {"fmod", [&] { morvel_float_fmod(r.data(), above.data(), three.data(), n, work.data()); },
         lumval_stack_arithmetic(n)},
        {"modf", [&] { morvel_float_modf(above.data(), r.data(), dst.data(), n); }, LUMVAL_STACK_SMALL},
        {"ceil", [&] { morvel_float_ceil(r.data(), huge.data(), n, work.data()); }, LUMVAL_STACK_SMALL},
        {"floor", [&] { morvel_float_floor(r.data(), huge.data(), n, work.data()); }, LUMVAL_STACK_SMALL},
        {"morvel_modf", [&] { morvel_modf(above.data(), r.data(), &out, n); }, LUMVAL_STACK_SMALL},
        {"init_reciprocal_table", [&] { morvel_init_reciprocal_table(table.data(), n + 1); }, LUMVAL_STACK_SMALL},
        {"rand", [&] { morvel_float_rand(r.data(), n); }, LUMVAL_STACK_SMALL},
        {"fortran_format F", [&] { morvel_float_fortran_format(field.data(), "F66000.65000", one.data(), n, 70000); },
         LUMVAL_STACK_FORTRAN_FORMAT},
        {"fortran_format E", [&] { morvel_float_fortran_format(field.data(), "E19000.18000", one.data(), n, 70000); },
         LUMVAL_STACK_FORTRAN_FORMAT},
    };
    // sine and cosine: the reduction and the kernels above at every n; whole,
    // with a series of every term, where that is quick
    if (n <= 300) {
      // Only up to n = 300, where running the full series is quick; at larger n the reduction and
      // series kernels listed above still cover the deep paths.
      cases.push_back({"sin", [&] { morvel_float_sin(r.data(), huge.data(), n, work.data()); }, LUMVAL_STACK_SERIES});
      cases.push_back({"cos", [&] { morvel_float_cos(r.data(), huge.data(), n, work.data()); }, LUMVAL_STACK_SERIES});
    }
    // Each n gets its own case list, so the labels name the precision of the failing run.
    expect_within(cases, n);
  }
}

}  // namespace
