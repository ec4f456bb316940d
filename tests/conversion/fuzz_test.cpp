// Random and malformed texts into the text readers: arbitrary bytes,
// grammar-shaped garbage and huge inputs for the expression evaluator, the
// decimal reader and the hexadecimal reader. Nothing may crash, overrun,
// hang, or end the process other than with one of the fixed messages and
// exit status 1.
//
// The inputs run in batches in child processes: the child announces each
// input on standard output before it runs it, so when one ends the process
// the parent knows which, checks its message and goes on after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

enum class Reader { expression, decimal, hexadecimal };

// One fuzz case. `n` is passed straight to the reader as its third argument, and `run_one` sizes
// its buffers from it (n+1 and n+2 words), so every generated `n` must be zero or more.
struct Input {
  Reader reader;
  int64_t n;
  std::string text;
};

// Fills the extra last word of the padded buffer in `run_one`. If the reader changes that word,
// the child ends with status 2 instead of 1.
constexpr uint64_t kCanary = 0xC0FFEE00C0FFEE00ull;

// Set in the children: they end through exit(), where a leak check would
// only cost time.
bool in_child = false;

// ---- generators ----------------------------------------------------------------

template <typename T, size_t N>
const T &pick(Rng &rng, const T (&items)[N]) {
  // Picks by `rng()` modulo the array length, so `N` comes from the array itself and can never be
  // out of range.
  return items[rng() % N];
}

std::string random_bytes(Rng &rng, size_t max_len) {
  // The length runs from 0 to `max_len` inclusive, so an empty text is possible. For example,
  // `max_len` 64 gives 0..64 bytes.
  std::string s(rng() % (max_len + 1), ' ');
  // Bytes run from 1 to 255 and are never zero, so `c_str()` hands the reader the whole text with
  // no early terminator.
  for (char &c : s) c = static_cast<char>(1 + rng() % 255);
  return s;
}

std::string digits(Rng &rng, size_t max_len) {
  // At least one digit is always produced, up to `max_len`. `max_len` must not be zero, or the
  // modulo divides by zero. `digits(rng, 1)` gives exactly one digit.
  std::string s(1 + rng() % max_len, '0');
  for (char &c : s) c = static_cast<char>('0' + rng() % 10);
  return s;
}

// Builds 0 to 23 pieces. Of the 64 values of `r`, 8 add a run of up to 30 digits, 1 adds a rare
// piece, and the other 55 add a common piece.
std::string expression_garbage(Rng &rng) {
  static const char *const kPieces[] = {"1",
                                        "0",
                                        "2.5",
                                        "1e5",
                                        "1e-300000",
                                        "9e999999999999",
                                        ".",
                                        "e",
                                        "E+",
                                        "-",
                                        "+",
                                        "*",
                                        "/",
                                        ")",
                                        "))",
                                        "#pi",
                                        "#e",
                                        "#LN2",
                                        "#G",
                                        "#atan_q",
                                        "@",
                                        "@3ff",
                                        "@3fffffffffffffff:1",
                                        ":",
                                        " ",
                                        "\t",
                                        "x",
                                        "1.2.3",
                                        "0.0",
                                        "7fffffffffffffff",
                                        "@7fffffffffffffff",
                                        "-0",
                                        "(1)"};
  // pieces that can end the process ("(", "#", unknown names) come rarer
  static const char *const kRare[] = {"(", "#", "#xyz", "2(", "#p_i", "("};
  std::string s;
  const size_t pieces = rng() % 24;
  for (size_t i = 0; i < pieces; ++i) {
    const unsigned r = static_cast<unsigned>(rng() % 64);
    if (r < 8) {
      s += digits(rng, 30);
    } else if (r < 9) {
      s += pick(rng, kRare);
    } else {
      s += pick(rng, kPieces);
    }
  }
  return s;
}

std::string decimal_garbage(Rng &rng) {
  // Builds 0 to 11 pieces. About one in three is a run of 1 to 40 digits; the rest are signs,
  // dots, exponent letters and blanks.
  static const char *const kPieces[] = {" ", "\t", "-", "+", ".", "e", "E", "e-", "E+", "0", "00", "x", "1e", ".e"};
  std::string s;
  const size_t pieces = rng() % 12;
  for (size_t i = 0; i < pieces; ++i) s += rng() % 3 == 0 ? digits(rng, 40) : pick(rng, kPieces);
  return s;
}

std::string hex_garbage(Rng &rng) {
  static const char kHex[] = "0123456789abcdefABCDEF";
  std::string s;
  // The length runs from 0 to 79.
  const size_t len = rng() % 80;
  for (size_t i = 0; i < len; ++i) {
    const unsigned r = static_cast<unsigned>(rng() % 400);
    // Of each 400 draws, 320 add one of the 22 hex letters (modulo 22 skips the array's
    // terminator), 78 add ':', and 2 add any byte from 1 to 255.
    s += r < 320 ? kHex[rng() % 22] : r < 398 ? ':' : static_cast<char>(1 + rng() % 255);
  }
  return s;
}

std::vector<Input> make_inputs() {
  // Fixed seed, so the inputs are built from the same starting state each run.
  Rng rng(2024);
  std::vector<Input> in;
  const int64_t kExprN[] = {2, 3, 4, 7, 16};
  const int64_t kDecN[] = {0, 1, 2, 5, 20};
  const int64_t kHexN[] = {0, 1, 3, 8};
  // This loop adds 300 expression inputs, 300 decimal inputs and 100 hex inputs (i = 0, 3, …, 297)
  // of raw bytes. The grammar-shaped loops below add 2100 more.
  for (int i = 0; i < 300; ++i) {
    in.push_back({Reader::expression, pick(rng, kExprN), random_bytes(rng, 64)});
    in.push_back({Reader::decimal, pick(rng, kDecN), random_bytes(rng, 64)});
    if (i % 3 == 0) in.push_back({Reader::hexadecimal, pick(rng, kHexN), random_bytes(rng, 64)});
  }
  for (int i = 0; i < 1200; ++i) in.push_back({Reader::expression, pick(rng, kExprN), expression_garbage(rng)});
  for (int i = 0; i < 500; ++i) in.push_back({Reader::decimal, pick(rng, kDecN), decimal_garbage(rng)});
  for (int i = 0; i < 400; ++i) in.push_back({Reader::hexadecimal, pick(rng, kHexN), hex_garbage(rng)});

  // huge inputs
  const std::string many_digits = cat({digits(rng, 1), std::string(100000, '7')});
  // `many_digits` holds 100001 digits: one random digit, then 100000 sevens.
  const std::string paren_open(10000, '('), paren_close(10000, ')');
  // Each huge input runs twice, once with n = 2 and once with n = 9. That is 24 inputs per `n`: 7
  // decimal, 14 expression and 3 hex.
  for (int64_t n : {2, 9}) {
    in.push_back({Reader::decimal, n, many_digits});
    in.push_back({Reader::decimal, n, cat({"0.", many_digits, "e-99999"})});
    in.push_back({Reader::decimal, n, cat({"1e", many_digits})});
    in.push_back({Reader::decimal, n, cat({"-1e-", many_digits})});
    in.push_back({Reader::decimal, n, cat({std::string(100000, '0'), "1"})});
    in.push_back({Reader::decimal, n, cat({".", std::string(100000, '0'), "1"})});
    in.push_back({Reader::decimal, n, cat({std::string(100000, ' '), "5"})});
    in.push_back({Reader::expression, n, many_digits});
    // Multiplies two 100001-digit numbers and then scales the product by an exponent of -100000.
    in.push_back({Reader::expression, n, cat({many_digits, "*", many_digits, "e-100000"})});
    in.push_back({Reader::expression, n, cat({"1e", many_digits})});
    // 10000 levels of nesting. An ending with one of the two parenthesis messages is accepted by
    // `allowed_ending`.
    in.push_back({Reader::expression, n, cat({paren_open, "1", paren_close})});
    in.push_back({Reader::expression, n, paren_open});
    // Only 150 levels, a depth between the shallow garbage and the 10000-level cases.
    in.push_back({Reader::expression, n, cat({std::string(150, '('), "1", std::string(150, ')')})});
    in.push_back({Reader::expression, n, cat({std::string(100000, '-'), "1"})});
    in.push_back({Reader::expression, n, cat({"@", std::string(100000, 'f')})});
    in.push_back({Reader::expression, n, cat({"@", std::string(100000, ':'), "+1"})});
    in.push_back({Reader::expression, n, cat({"#", std::string(100000, 'p')})});
    in.push_back({Reader::expression, n, std::string(100000, '.')});
    in.push_back({Reader::expression, n, std::string(100000, ')')});
    std::string chain;
    // 30000 factors of 1.5, ended by `2` so the last `*` has an operand.
    for (int i = 0; i < 30000; ++i) chain += "1.5*";
    in.push_back({Reader::expression, n, cat({chain, "2"})});
    std::string sums;
    // For even i this adds `-1e3`, for odd i `+#pi`: 30000 terms in all, starting with a minus.
    for (int i = 0; i < 30000; ++i) sums += i % 2 ? "+#pi" : "-1e3";
    in.push_back({Reader::expression, n, sums});
    in.push_back({Reader::hexadecimal, n, std::string(100000, 'f')});
    in.push_back({Reader::hexadecimal, n, std::string(100000, ':')});
    // The closing `!` is neither hex nor ':'. An ending that reports it matches the hex rule in
    // `allowed_ending`.
    in.push_back({Reader::hexadecimal, n, cat({"1:2:", std::string(100000, 'a'), "!"})});
  }
  return in;
}

// ---- running -------------------------------------------------------------------

void run_one(const Input &in) {
  // exactly n+1 words (an overrun is caught by ASan) and a canary after a copy
  std::vector<uint64_t> dest(static_cast<size_t>(in.n + 1), 0);
  // The first call writes into exactly n+1 words. Any write past them falls outside the
  // allocation, where ASan reports it.
  switch (in.reader) {
    case Reader::expression:
      morvel_float_etolv(in.text.c_str(), dest.data(), in.n);
      break;
    case Reader::decimal:
      morvel_float_atolv(in.text.c_str(), dest.data(), in.n);
      break;
    case Reader::hexadecimal:
      morvel_float_htolv(in.text.c_str(), dest.data(), in.n);
      break;
  }
  // The second call gets n+2 words, all set to the canary. For n = 2 that is 4 words, and word 3
  // must come back unchanged.
  std::vector<uint64_t> padded(static_cast<size_t>(in.n + 2), kCanary);
  switch (in.reader) {
    case Reader::expression:
      morvel_float_etolv(in.text.c_str(), padded.data(), in.n);
      break;
    case Reader::decimal:
      morvel_float_atolv(in.text.c_str(), padded.data(), in.n);
      break;
    case Reader::hexadecimal:
      morvel_float_htolv(in.text.c_str(), padded.data(), in.n);
      break;
  }
  // Status 2 is not one of the allowed endings, so the parent's status check reports it together
  // with the input that was running.
  if (padded.back() != kCanary) {
    std::fputs("wrote past the number\n", stderr);
    std::_Exit(2);
  }
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_hex_char(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The fixed messages with which an input may end the process.
::testing::AssertionResult allowed_ending(const Input &in, const std::string &err) {
  // The two parenthesis messages are accepted for any expression text. The constant message is
  // accepted only with a name of letters, digits and '_' of at most 65535 characters, and only if
  // "#" plus that name occurs in the text.
  if (in.reader == Reader::expression) {
    if (err == "Too many ('s.\n" || err == "Too many nested ('s.\n") return ::testing::AssertionSuccess();
    const std::string head = "Unkown constant: #";
    // The head must match byte for byte and the message must end in a newline. Example: text
    // "1+#xyz" with the message head followed by "xyz\n" gives the name "xyz", which passes. An
    // empty name passes whenever the text holds a '#'.
    if (err.size() > head.size() && err.compare(0, head.size(), head) == 0 && err.back() == '\n') {
      const std::string name = err.substr(head.size(), err.size() - head.size() - 1);
      bool ok = name.size() <= 65535 && in.text.find(cat({"#", name})) != std::string::npos;
      for (char c : name) ok = ok && is_name_char(c);
      if (ok) return ::testing::AssertionSuccess();
    }
  }
  if (in.reader == Reader::hexadecimal) {
    const std::string head = "Unexpected character: ";
    // Exactly one character must follow the head, then '\n'. That character must be neither hex
    // nor ':' and must occur in the text. Example: for "1:2:aaa!", the head plus "!\n" passes.
    if (err.size() == head.size() + 2 && err.compare(0, head.size(), head) == 0 && err.back() == '\n') {
      const char c = err[head.size()];
      if (!is_hex_char(c) && c != ':' && in.text.find(c) != std::string::npos) return ::testing::AssertionSuccess();
    }
  }
  // Only the first 200 bytes of stderr go into the failure message.
  return ::testing::AssertionFailure() << "unexpected ending: '" << err.substr(0, 200) << "'";
}

std::string shown(const std::string &text) {
  std::string s;
  // Keeps the first 80 bytes. Printable ASCII stays as it is; other bytes become `\xNN`, so byte 7
  // shows as `\x07`. Eight bytes of buffer hold the four-character escape and its terminator.
  for (char c : text.substr(0, 80)) {
    char buf[8];
    std::snprintf(buf, sizeof buf, (c >= 32 && c < 127) ? "%c" : "\\x%02x", static_cast<unsigned char>(c));
    s += buf;
  }
  // A longer text is marked with "..." and its full length, for example "... (100001 bytes)".
  return text.size() > 80 ? cat({s, "... (", std::to_string(text.size()), " bytes)"}) : s;
}

TEST(Fuzz, ReadersEndOnlyWithTheirMessages) {
  const std::vector<Input> inputs = make_inputs();
  // `from` is the first input the next child runs. `endings` counts children that ended through an
  // allowed message.
  size_t from = 0, endings = 0;
  while (from < inputs.size()) {
    const ChildResult r = run_in_child(
        [&] {
          // Makes `__lsan_is_turned_off` return 1 in this child, so no leak check runs when it
          // exits.
          in_child = true;
          for (size_t i = from; i < inputs.size(); ++i) {
            // The index is written with raw `write()` before the input runs. It goes out
            // unbuffered, so it is in the output even if the input ends the process. Status 4
            // marks a failed write.
            const std::string tag = std::to_string(i) + "\n";
            if (write(1, tag.data(), tag.size()) < 0) std::_Exit(4);
            run_one(inputs[i]);
          }
        },
        120);
    // the input that was running when the child ended
    size_t last = from;
    // Finds the last tag: the last newline ends it, the newline before it starts it. For the
    // output "5\n6\n7\n" this gives 7. With a single tag the substring starts at 0. With no output
    // at all, `last` stays `from`.
    const size_t end = r.out.rfind('\n');
    if (end != std::string::npos) {
      const size_t begin = r.out.rfind('\n', end - 1);
      last = std::stoul(r.out.substr(begin == std::string::npos ? 0 : begin + 1));
    }
    const Input &in = inputs[last];
    // A child ended by a signal fails the test at once, naming the signal and the input.
    ASSERT_TRUE(r.exited) << "signal " << r.signal << " on input " << last << ": " << shown(in.text) << "\n"
                          << r.err.substr(0, 2000);
    // Status 0 means every remaining input ran through. Stderr must then be empty, and the loop
    // stops.
    if (r.status == 0) {
      EXPECT_EQ(r.err, "");
      break;
    }
    // Any status other than 0 or 1 fails here, including 2 from the canary check and 4 from a
    // failed tag write.
    ASSERT_EQ(r.status, 1) << "input " << last << ": " << shown(in.text) << "\n" << r.err.substr(0, 2000);
    ASSERT_TRUE(allowed_ending(in, r.err)) << "input " << last << ": " << shown(in.text);
    ++endings;
    // The next child starts after the input that ended this one, so no input runs twice.
    from = last + 1;
  }
  RecordProperty("inputs", static_cast<int>(inputs.size()));
  RecordProperty("endings", static_cast<int>(endings));
  // More than 50 endings shows that the generated inputs do reach the readers' error paths.
  EXPECT_GT(endings, 50u);  // the generators do reach the error paths
}

}  // namespace

// LeakSanitizer asks this before its check at exit (sanitizer builds only).
extern "C" int __lsan_is_turned_off() { return in_child ? 1 : 0; }
