// The Fortran formatter at its limits: output storage shorter than the text,
// instructions without their NUL, very long texts and precisions outside the
// decimal conversion's range. (Its worked examples run from Fortran.)
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "lumval.h"
#include "tests/support/words.h"

using lvtest::from_text;
using lvtest::kBias;
using lvtest::kSign;

namespace {

constexpr char kGuard = '#';

// Formats into len bytes followed by guard bytes, checks that the guard bytes
// are untouched, and returns the len bytes.
std::string format(const char *instruction, const uint64_t *x, int64_t n, int64_t len) {
  const int64_t room = len > 0 ? len : 0;
  std::vector<char> out(static_cast<size_t>(room) + 16, kGuard);
  morvel_float_fortran_format(out.data(), instruction, x, n, len);
  for (size_t i = static_cast<size_t>(room); i < out.size(); ++i) EXPECT_EQ(out[i], kGuard) << "byte " << i;
  return std::string(out.data(), static_cast<size_t>(room));
}

std::string blanks(size_t k) { return std::string(k, ' '); }

// An instruction of `size` characters with no NUL after it, placed at the end
// of a readable page that is followed by an unreadable one: reading past it
// faults.
class PageEnd {
 public:
  explicit PageEnd(const std::string &text) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    base_ = static_cast<char *>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + page_, page_, PROT_NONE);
    start_ = base_ + page_ - text.size();
    std::memcpy(start_, text.data(), text.size());
  }
  ~PageEnd() { munmap(base_, 2 * page_); }
  PageEnd(const PageEnd &) = delete;
  PageEnd &operator=(const PageEnd &) = delete;
  const char *text() const { return start_; }

 private:
  size_t page_ = 0;
  char *base_ = nullptr;
  char *start_ = nullptr;
};

TEST(FortranFormat, NeverWritesBeyondLen) {
  const auto pi = from_text("3.14159265358979", 2);
  const uint64_t zero[3] = {0, 0, 0};
  const uint64_t inf[3] = {0x7FFFFFFFFFFFFFFFull, 0, 0};
  struct Case {
    const char *instruction;
    const uint64_t *x;
    int64_t len;
    std::string want;
  };
  const Case cases[] = {
      {"E20.10", pi.data(), 8, blanks(5) + "3.1"},  // the padding, then the text, cut
      {"E", pi.data(), 8, "3.141593"},
      {"F3.1", pi.data(), 3, "3.1"},  // exactly len: no blank after it
      {"F3.1", pi.data(), 4, "3.1 "},
      {"", pi.data(), 20, "4000000000000000:921"},  // the hexadecimal text
      {"E10.2", zero, 5, blanks(5)},
      {"F.9", zero, 6, "0.0000"},
      {"E9.2", inf, 6, blanks(4) + "In"},
      {"Ex", pi.data(), 10, "Unkown For"},
      {"E10.2", pi.data(), 0, ""},
      {"E10.2", pi.data(), -3, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(format(c.instruction, c.x, 2, c.len), c.want) << c.instruction;
}

TEST(FortranFormat, InstructionReadNoFurtherThanItsBound) {
  constexpr size_t kLimit = 256;
  const auto one = from_text("1", 2);
  const std::string message = "Unkown Format Instruction : ";
  // a run of digits, an unreadable instruction and a field width with decimal
  // places, each without a NUL within the bound
  for (const std::string &text : {"E" + std::string(kLimit - 1, '1'), "E1O" + std::string(kLimit - 3, 'x'),
                                  "F1." + std::string(kLimit - 3, '2')}) {
    const PageEnd instruction(text);
    const std::string out = format(instruction.text(), one.data(), 2, 400);
    EXPECT_EQ(out, message + text + blanks(400 - message.size() - kLimit)) << text.substr(0, 4);
  }
  // anything but E or F is read no further than its first character
  const PageEnd letter("Q");
  EXPECT_EQ(format(letter.text(), one.data(), 2, 51).substr(0, 16), "3fffffffffffffff");
}

TEST(FortranFormat, LongTexts) {
  const auto pi = from_text("3.14159265358979323846264338327950288", 4);
  // 30000 decimal places: a text of 30006 characters
  const std::string sci = format("E.30000", pi.data(), 4, 30016);
  EXPECT_EQ(sci.substr(0, 22), "3.14159265358979323846");
  EXPECT_EQ(sci.substr(30002, 14), "e+0" + blanks(11));
  // the zeros of a huge d stop at len
  const uint64_t zero[5] = {kSign, 0, 0, 0, 0};
  EXPECT_EQ(format("F.2000000000", zero, 4, 12), "-0.000000000");
  // an integer part of about 10^12 digits: the fixed text is cut below 65536
  // characters, and blanks follow it up to len
  const uint64_t huge[5] = {kBias + (1ull << 42), 0, 0, 0, 0};
  const std::string fixed = format("F", huge, 4, 70000);
  const size_t digits = fixed.find_first_not_of("0123456789");
  EXPECT_GT(digits, 60000u);
  EXPECT_LT(digits, 65536u);
  EXPECT_EQ(fixed.substr(digits), blanks(70000 - digits));
}

TEST(FortranFormat, PrecisionsOutsideTheDecimalRange) {
  // n = 1: one mantissa word
  const uint64_t twelve[2] = {kBias + 3, kSign};
  EXPECT_EQ(format("F5.1", twelve, 1, 6), " 12.0 ");
  EXPECT_EQ(format("X", twelve, 1, 34), "4000000000000002:8000000000000000 ");
  // n <= 0: the exponent word alone, the value a power of two; its
  // hexadecimal text at n = 0, none below
  const uint64_t eight[1] = {kBias + 3};
  for (int64_t n : {int64_t{0}, int64_t{-1}, INT64_MIN}) EXPECT_EQ(format("E.3", eight, n, 10), "8.000e+0  ") << n;
  EXPECT_EQ(format("X", eight, 0, 18), "4000000000000002  ");
  EXPECT_EQ(format("X", eight, -1, 4), "    ");
  // n above 1022: formatted from the first 1022 mantissa words
  std::vector<uint64_t> x(1101, 0);
  x[0] = kBias;
  x[1] = 1ull << 63;
  x[1100] = 1;
  EXPECT_EQ(format("E12.3", x.data(), 1100, 12), blanks(4) + "1.500e+0");
}

}  // namespace
