// Expression texts into numbers.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "conversion/reader_status.h"
#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/oracle.h"

using namespace lvtest;
using lumval::detail::check_expression;
using lumval::detail::ExpressionStatus;

namespace {

constexpr uint64_t kJunk = 0xDEADBEEFDEADBEEFull;

// A number from a short description: "#name" a constant, "@hex" hexadecimal
// word text, otherwise a decimal literal; "-#name" and "-@hex" negated.
Words value(const std::string &text, int64_t n) {
  if (text.size() > 1 && text[0] == '-' && (text[1] == '#' || text[1] == '@')) {
    Words w = value(text.substr(1), n);
    w[0] ^= kSign;
    return w;
  }
  Words w(static_cast<size_t>(n + 1));
  if (!text.empty() && text[0] == '#') {
    morvel_float_ctolv(text.c_str() + 1, w.data(), n);
  } else if (!text.empty() && text[0] == '@') {
    morvel_float_htolv(text.c_str() + 1, w.data(), n);
  } else {
    morvel_float_atolv(text.c_str(), w.data(), n);
  }
  return w;
}

struct Evaluated {
  Words dest;
  int64_t code;
};

// Evaluates into a destination that holds `before` and one junk word after it.
Evaluated eval(const std::string &text, int64_t n, const Words &before) {
  Words d = before;
  d.push_back(kJunk);
  const int64_t code = morvel_float_etolv(text.c_str(), d.data(), n);
  EXPECT_EQ(d.back(), kJunk) << "wrote past word n for '" << text.substr(0, 40) << "'";
  d.pop_back();
  return {d, code};
}

TEST(Etolv, Texts) {
  struct Case {
    const char *text;
    const char *want;  // nullptr: dest keeps what it held (42 here)
    int64_t code;
  } cases[] = {
      {"1+2*3", "7", 10},
      {"(1+2)*3", "9", 10},
      {"2-3-4", "-5", 10},
      {"8/2/2", "2", 10},
      {"2*(3+4)-5/(1+1)", "11.5", 10},
      {"-(2+3)*2", "-10", 10},
      {"1-(-1)", "2", 10},
      {"((((3))))", "3", 10},
      // unary signs bind tightest
      {"-2*3", "-6", 10},
      {"2*-3", "-6", 10},
      {"2--3", "5", 10},
      {"--2", "2", 10},
      {"+-+2", "-2", 10},
      {"-0", "@8000000000000000", 10},  // -0, unlike the literal -0
      {"--0", "0", 10},
      {"-(0)", "@8000000000000000", 10},
      // operands
      {"#pi", "#pi", 10},
      {"-#e", "-#e", 10},
      {"#ln2", "#LN2", 10},
      {"@3fffffffffffffff", "1", 10},
      {"@4000000000000000:8", "@4000000000000000:8", 10},
      {"@", "0", 10},
      {"1.5", "1.5", 10},
      {".5", "0.5", 10},
      {"5.", "5", 10},
      {"1.2.3", "1.2", 10},
      {"2e", "2", 10},
      {"1e5", "100000", 10},
      {"2.5E-1", "0.25", 10},
      {"e5", "0", 10},
      {"E-7", "0", 10},
      // what ends an evaluation early
      {"1e5x", "1e5", 118},
      {"1 + 2", "1", 118},  // a blank is an unknown character
      {" 1", "0", 118},     // ... and as the first operand the empty literal
      {"x", "0", 118},
      {"2(3)", "2", 40},
      {"(1))", "1", 41},
      {"(1)2", "1", 118},  // the operand after ")" is read but not used
      {"-(1)#pi", "-1", 118},
      {"2#pi", "2", 118},
      {"2@1", "2", 118},
      {"3 x", "3", 118},
      // missing operands: the left one keeps dest, a right one is +0
      {"", nullptr, 10},
      {")", nullptr, 41},
      {"-", "-42", 10},
      {"*3", "126", 10},
      {"/2", "21", 10},
      {"+5", "5", 10},
      {"2+", "2", 10},
      {"2-", "2", 10},
      {"2*", "0", 10},
      {"2*/3", "0", 10},
      {"2+-", "2", 10},
      {"2+(3*)", "2", 10},
      {"()", nullptr, 10},
  };
  for (int64_t n : {2, 5}) {
    const Words before = value("42", n);
    for (const Case &c : cases) {
      const Evaluated r = eval(c.text, n, before);
      EXPECT_EQ(r.code, c.code) << "'" << c.text << "' n=" << n;
      // The check, computing nothing, ends where the evaluation ends.
      const lumval::detail::ExpressionResult check = check_expression(c.text, n);
      EXPECT_EQ(check.status, ExpressionStatus::read) << c.text;
      EXPECT_EQ(check.token, c.code) << c.text;
      const Words want = c.want ? value(c.want, n) : before;
      EXPECT_EQ(hex(r.dest), hex(want)) << "'" << c.text << "' n=" << n;
    }
  }
}

// Every operator is one truncating operation at the precision of the call,
// guard words discarded; operands come in exactly as hexadecimal text.
TEST(Etolv, OperationsTruncate) {
  Rng rng(17);
  for (int64_t n : {2, 3, 8, 30}) {
    for (int i = 0; i < 40; ++i) {
      const Words a = random_number(rng, n), b = random_number(rng, n), c = random_number(rng, n);
      const std::string ha = cat({"@", hex(a)}), hb = cat({"@", hex(b)}), hc = cat({"@", hex(c)});
      Words want(static_cast<size_t>(n + 1)), t(static_cast<size_t>(n + 1));
      // a*b-c/a
      morvel_float_mul(want.data(), a.data(), b.data(), n);
      morvel_float_div(t.data(), c.data(), a.data(), n);
      morvel_float_sub(want.data(), want.data(), t.data(), n);
      EXPECT_EQ(eval(ha + "*" + hb + "-" + hc + "/" + ha, n, a).dest, want) << "n=" << n;
      // -(a+b)*c
      morvel_float_add(want.data(), a.data(), b.data(), n);
      want[0] ^= kSign;
      morvel_float_mul(want.data(), want.data(), c.data(), n);
      EXPECT_EQ(eval("-(" + ha + "+" + hb + ")*" + hc, n, a).dest, want) << "n=" << n;
      // #pi/a + 0.1
      Words pi = value("#pi", n), tenth = value("0.1", n);
      morvel_float_div(want.data(), pi.data(), a.data(), n);
      morvel_float_add(want.data(), want.data(), tenth.data(), n);
      EXPECT_EQ(eval("#pi/" + ha + "+0.1", n, a).dest, want) << "n=" << n;
    }
  }
}

// Runs of unary signs cost no nesting: any number of them works.
TEST(Etolv, LongSignRuns) {
  const int64_t n = 3;
  for (size_t count : {1u, 2u, 999u, 1000u, 100001u}) {
    for (char sign : {'-', '+'}) {
      const std::string text = std::string(count, sign) + "2.5";
      const bool negative = sign == '-' && count % 2 == 1;
      EXPECT_EQ(eval(text, n, value("0", n)).dest, value(negative ? "-2.5" : "2.5", n)) << count << sign;
    }
  }
  const std::string alternating = std::string(50000, '-') + std::string(50000, '+') + "-7";
  EXPECT_EQ(eval(alternating, n, value("0", n)).dest, value("-7", n));
}

TEST(Etolv, NestingUpToTheLimit) {
  const int64_t n = 3;
  const int depth = 200;
  const std::string text = std::string(depth, '(') + "1+2" + std::string(depth, ')') + "*2";
  const Evaluated r = eval(text, n, value("0", n));
  EXPECT_EQ(r.code, 10);
  EXPECT_EQ(r.dest, value("6", n));
  // nesting that alternates with operators on the way in
  std::string mixed;
  for (int i = 0; i < depth; ++i) mixed += "1+2*(";
  mixed += "1";
  mixed += std::string(depth, ')');
  EXPECT_EQ(eval(mixed, n, value("0", n)).code, 10);
}

// Tokens longer than the 65535-character token buffer are consumed whole and
// give the value of their whole text.
TEST(Etolv, LongTokens) {
  const int64_t n = 4;
  const Words zero = value("0", n);
  // a decimal literal of 100001 digits, and more after it
  const std::string big = cat({"1", std::string(100000, '0')});
  EXPECT_EQ(eval(big, n, zero).dest, value("1e100000", n));
  const Evaluated r = eval(cat({big, "5.5/", big, "e-99999"}), n, zero);
  EXPECT_EQ(r.code, 10);
  Words want = value(cat({big, "5.5"}), n), t = value(cat({big, "e-99999"}), n);
  morvel_float_div(want.data(), want.data(), t.data(), n);
  EXPECT_EQ(r.dest, want);
  // a fraction of 70000 digits
  const std::string thirds = cat({"0.", std::string(70000, '3')});
  want = value(thirds, n);
  t = value("3", n);
  morvel_float_mul(want.data(), want.data(), t.data(), n);
  EXPECT_EQ(eval(cat({thirds, "*3"}), n, zero).dest, want);
  // hexadecimal text: the last 16 digits of each of the first n+1 fields
  Words hex_want = value("@3fffffffffffffff:8:0:7777777777777777:1", n), one = value("1", n);
  morvel_float_add(hex_want.data(), hex_want.data(), one.data(), n);
  const std::string long_hex =
      cat({"@", std::string(70000, 'f'), "3fffffffffffffff:8:0:", std::string(80000, '7'), ":1:2:3+1"});
  EXPECT_EQ(eval(long_hex, n, zero).dest, hex_want);
  EXPECT_EQ(eval(cat({"@", std::string(100000, '0'), "1"}), n, zero).dest, value("@1", n));
  EXPECT_EQ(eval(cat({"@", std::string(50000, ':')}), n, zero).dest, value("@", n));
}

TEST(Etolv, PrecisionBeyondTheScratchNumbers) {
  Words d(1100, kJunk);
  EXPECT_EQ(morvel_float_etolv("1+2", d.data(), 1023), 10);
  EXPECT_EQ(d, Words(1100, kJunk));
  // the largest precision works
  Words x(1023, kJunk);
  EXPECT_EQ(morvel_float_etolv("@3fffffffffffffff*#pi", x.data(), 1022), 10);
  EXPECT_EQ(x, value("#pi", 1022));
}

// Malformed texts end the process: the exact message, status 1, nothing on
// standard output. The check finds the same failure at the same place
// without ending the process.
TEST(Etolv, MalformedTextsEndTheProcess) {
  struct Case {
    std::string text;
    std::string message;
    ExpressionStatus status;
    size_t at;  // of the "(" or the "#"
  } cases[] = {
      {"((1)", "Too many ('s.\n", ExpressionStatus::unclosed, 0},
      {"(2x)", "Too many ('s.\n", ExpressionStatus::unclosed, 0},
      {"(", "Too many ('s.\n", ExpressionStatus::unclosed, 0},
      {"(1", "Too many ('s.\n", ExpressionStatus::unclosed, 0},
      {"(1(2))", "Too many ('s.\n", ExpressionStatus::unclosed, 0},
      {"1+(2*(3)", "Too many ('s.\n", ExpressionStatus::unclosed, 2},
      {"#", "Unkown constant: #\n", ExpressionStatus::unknown_constant, 0},
      {"#PI2", "Unkown constant: #PI2\n", ExpressionStatus::unknown_constant, 0},
      {"#pi+#Pi", "Unkown constant: #Pi\n", ExpressionStatus::unknown_constant, 4},
      {"2#nope", "Unkown constant: #nope\n", ExpressionStatus::unknown_constant,
       1},  // an operand after an operand is still read
      {"(1)#x", "Unkown constant: #x\n", ExpressionStatus::unknown_constant, 3},
      {"#pi_2", "Unkown constant: #pi_2\n", ExpressionStatus::unknown_constant, 0},
      {cat({std::string(201, '('), "1", std::string(201, ')')}), "Too many nested ('s.\n", ExpressionStatus::too_deep,
       200},
      {cat({std::string(10000, '('), "1"}), "Too many nested ('s.\n", ExpressionStatus::too_deep, 200},
      {cat({std::string(10000, '('), std::string(10000, ')')}), "Too many nested ('s.\n", ExpressionStatus::too_deep,
       200},
      {cat({"#", std::string(100000, 'a')}), cat({"Unkown constant: #", std::string(65535, 'a'), "\n"}),
       ExpressionStatus::unknown_constant, 0},
  };
  for (const Case &c : cases) {
    const ChildResult r = run_in_child([&] {
      uint64_t d[4] = {0, 0, 0, 0};
      morvel_float_etolv(c.text.c_str(), d, 3);
    });
    const std::string shown = c.text.substr(0, 40);
    EXPECT_TRUE(r.exited) << shown << " signal " << r.signal;
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_EQ(r.err, c.message) << shown;
    EXPECT_EQ(r.out, "") << shown;
    const lumval::detail::ExpressionResult check = check_expression(c.text.c_str(), 3);
    EXPECT_EQ(check.status, c.status) << shown;
    EXPECT_EQ(check.at, c.at) << shown;
  }
}

// What dest holds when a fault ends the process: the text before the fault,
// evaluated as far as it went (dest holds 8 before the call).
TEST(Etolv, MalformedTextLeavesWhatWasEvaluated) {
  struct Case {
    const char *text;
    const char *left;
  } cases[] = {
      {"1+(2", "1"}, {"2*3+#x", "6"}, {"(1+2)*(3", "3"}, {"#x", "8"},    {"(", "8"},
      {"-#x", "-8"}, {"-2#x", "-2"},  {"-(2#x", "2"},    {"(-#x", "-8"}, {"--#x", "8"},
  };
  const int64_t n = 2;
  for (const Case &c : cases) {
    ChildResult r;
    const Words left = words_left_in_child(
        value("8", n), [&](uint64_t *d) { morvel_float_etolv(c.text, d, n); }, &r);
    EXPECT_TRUE(r.exited && r.status == 1) << c.text;
    EXPECT_EQ(left, value(c.left, n)) << c.text;
  }
}

// A level of parentheses costs a few small frames, and a number sized for the
// precision is on the stack only while its operation waits: 200 levels fit a
// thread of 1 MiB at the largest precision, and 200 levels with two
// operations waiting on each at a small one.
TEST(Etolv, DeepTextsOnAOneMiBStack) {
  std::string waiting;
  for (int i = 0; i < 200; ++i) waiting += "1+2*(";
  waiting += cat({"1", std::string(200, ')')});
  struct Case {
    std::string text;
    int64_t n;
  } cases[] = {
      {cat({std::string(200, '('), "-1.5e3", std::string(200, ')')}), 1022},
      {cat({std::string(200, '('), "#pi*@3fffffffffffffff/3", std::string(200, ')')}), 1022},
      {waiting, 8},
  };
  struct Call {
    const Case *c;
    Words dest;
    int64_t code;
  };
  for (const Case &c : cases) {
    Call call{&c, Words(static_cast<size_t>(c.n + 1)), 0};
    const ChildResult r = run_in_child([&] {
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setstacksize(&attr, size_t{1} << 20);
      pthread_t thread;
      const auto run = [](void *p) -> void * {
        Call &k = *static_cast<Call *>(p);
        k.code = morvel_float_etolv(k.c->text.c_str(), k.dest.data(), k.c->n);
        return nullptr;
      };
      pthread_create(&thread, &attr, run, &call);
      pthread_join(thread, nullptr);
      std::printf("%lld %s", static_cast<long long>(call.code), hex(call.dest).c_str());
    });
    EXPECT_TRUE(r.exited) << c.text.substr(0, 40) << " signal " << r.signal;
    // the same evaluation on the test's own stack
    EXPECT_EQ(r.out, "10 " + hex(eval(c.text, c.n, value("0", c.n)).dest)) << c.text.substr(0, 40);
  }
}

}  // namespace
