// Hexadecimal word text into numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "conversion/reader_status.h"
#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kJunk = 0xDEADBEEFDEADBEEFull;

// Reads text at precision n into a buffer of junk and checks that exactly
// words 0..n were written.
Words read_hex(const char *text, int64_t n) {
  Words d(static_cast<size_t>(n + 2), kJunk);
  morvel_float_htolv(text, d.data(), n);
  EXPECT_EQ(d.back(), kJunk) << "wrote past word n for '" << text << "'";
  d.pop_back();
  return d;
}

TEST(Htolv, Fields) {
  struct Case {
    const char *text;
    int64_t n;
    Words words;
  } cases[] = {
      {"", 2, {0, 0, 0}},
      {"1", 2, {1, 0, 0}},
      {"1:", 2, {1, 0, 0}},
      {"a::b", 3, {0xa, 0, 0xb, 0}},
      {":5", 1, {0, 5}},
      {"::", 2, {0, 0, 0}},
      {"ABC", 0, {0xabc}},
      {"abc", 0, {0xabc}},
      {"DeAdBeEf:0", 1, {0xdeadbeef, 0}},
      {"0123456789abcdef0", 0, {0x123456789abcdef0ull}},
      {"fffffffffffffffff", 0, {~0ull}},
      {"00000000000000000000000000000001", 0, {1}},
      {"1:2:3:zz x", 2, {1, 2, 3}},  // the surplus field is never read
      {"1:2:3:", 2, {1, 2, 3}},
      {"7:8", 0, {7}},
      {"3fffffffffffffff:0000000000000000:0000000000000000", 2, {0x3FFFFFFFFFFFFFFFull, 0, 0}},
      {"7fffffffffffffff:ffffffffffffffff", 1, {0x7FFFFFFFFFFFFFFFull, ~0ull}},
  };
  for (const Case &c : cases) EXPECT_EQ(read_hex(c.text, c.n), c.words) << "'" << c.text << "' n=" << c.n;
}

TEST(Htolv, NegativePrecisionWritesNothing) {
  uint64_t d[2] = {kJunk, kJunk};
  morvel_float_htolv("1:2", d, -1);
  morvel_float_htolv("zz", d, -5);  // not even read
  EXPECT_EQ(d[0], kJunk);
  EXPECT_EQ(d[1], kJunk);
}

TEST(Htolv, RoundTripOfWrittenText) {
  Rng rng(7);
  for (int64_t n : {1, 2, 5, 40}) {
    for (int i = 0; i < 50; ++i) {
      Words x = random_number(rng, n);
      if (i % 5 == 1) x[0] &= 0x8000000000000000ull;  // zero with meaningless mantissa
      if (i % 5 == 2) x[0] |= 0x7FFFFFFFFFFFFFFFull;  // infinity pattern
      if (i % 5 == 3) x[0] = structured_word(rng);
      std::string text;
      char buf[24];
      for (int64_t k = 0; k <= n; ++k) {
        std::snprintf(buf, sizeof buf, "%s%016llx", k ? ":" : "", static_cast<unsigned long long>(x[k]));
        text += buf;
      }
      ASSERT_EQ(text.size(), static_cast<size_t>(17 * n + 16));
      EXPECT_EQ(read_hex(text.c_str(), n), x) << text;
    }
  }
}

// The words of the fields before the bad one are written, no other.
TEST(Htolv, BadCharacterEndsTheProcess) {
  struct Case {
    const char *text;
    int64_t n;
    const char *message;
    Words written;  // words 0, 1, ... as left; the rest keep their junk
  } cases[] = {
      {"1 :2", 1, "Unexpected character:  \n", {}},
      {"-1", 1, "Unexpected character: -\n", {}},
      {"0x10", 0, "Unexpected character: x\n", {}},
      {"1:2:g", 2, "Unexpected character: g\n", {1, 2}},
      {"1\t", 3, "Unexpected character: \t\n", {}},
      {"3fffffffffffffff:12:)", 2, "Unexpected character: )\n", {kBias, 0x12}},
  };
  for (const Case &c : cases) {
    ChildResult r;
    const Words left = words_left_in_child(
        Words(4, kJunk), [&](uint64_t *d) { morvel_float_htolv(c.text, d, c.n); }, &r);
    EXPECT_TRUE(r.exited) << c.text;
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.err, c.message) << c.text;
    EXPECT_EQ(r.out, "") << c.text;
    Words want = c.written;
    want.resize(4, kJunk);
    EXPECT_EQ(left, want) << c.text;
  }
}

// The status-returning reader behind morvel_float_htolv: the offset of the
// character the C routine would end the process on, the words before its
// field written and the others not; a length ends the text like a NUL.
TEST(ReadHex, StatusForm) {
  struct Case {
    const char *text;
    size_t length;
    int64_t n;
    size_t bad;
    Words words;  // kJunk: not written
  } cases[] = {
      {"1:2:g", 5, 2, 4, {1, 2, kJunk}},
      {"1:2x:3", 6, 2, 3, {1, kJunk, kJunk}},
      {"-1", 2, 1, 0, {kJunk, kJunk}},
      {"1:2:g", 4, 2, lumval::detail::kTextRead, {1, 2, 0}},
      {"abc", 2, 0, lumval::detail::kTextRead, {0xab}},
      {"1:2:3:zz", SIZE_MAX, 2, lumval::detail::kTextRead, {1, 2, 3}},
      {"5", SIZE_MAX, -1, lumval::detail::kTextRead, {}},
  };
  for (const Case &c : cases) {
    Words d(c.words.size() + 1, kJunk);
    EXPECT_EQ(lumval::detail::read_hex(c.text, c.length, d.data(), c.n), c.bad) << c.text;
    EXPECT_EQ(d.back(), kJunk) << c.text;
    d.pop_back();
    EXPECT_EQ(d, c.words) << c.text;
  }
}

}  // namespace
