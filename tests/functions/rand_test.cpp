// Random numbers: the draw order and word layout, and the sequence carried
// across calls.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kernels/settings/flavour.h"
#include "lumval.h"
#include "tests/support/words.h"

using namespace lvtest;

namespace {

// A draw as the library sees it: the Windows flavour's rand() yields 15 bits.
uint64_t draw() {
  const uint64_t v = static_cast<uint64_t>(std::rand());
  return lumval::flavour_windows ? v & 0x7FFF : v;
}

TEST(Rand, ThreeDrawsPerWordInWordOrder) {
  for (int64_t n : {2, 5, 40}) {
    std::srand(1234);
    Words want(static_cast<size_t>(n + 1));
    want[0] = kBias;
    for (int64_t i = 1; i <= n; ++i) {
      const uint64_t a = draw();
      const uint64_t b = draw();
      const uint64_t c = draw();
      want[static_cast<size_t>(i)] = (a << 33) | (b << 2) | (c >> 29);
    }
    std::srand(1234);
    Words r(static_cast<size_t>(n + 1), 0xDEAD);
    morvel_float_rand(r.data(), n);
    EXPECT_EQ(r, want) << "n=" << n;
  }
}

TEST(Rand, TwoCallsContinueTheSequenceOfOneCallAtTwiceThePrecision) {
  const int64_t n = 7;
  std::srand(99);
  Words whole(2 * n + 1);
  morvel_float_rand(whole.data(), 2 * n);
  std::srand(99);
  Words first(n + 1), second(n + 1);
  morvel_float_rand(first.data(), n);
  morvel_float_rand(second.data(), n);
  EXPECT_EQ(first[0], kBias);
  EXPECT_EQ(second[0], kBias);
  for (int64_t i = 1; i <= n; ++i) {
    EXPECT_EQ(first[i], whole[i]) << i;
    EXPECT_EQ(second[i], whole[n + i]) << i;
  }
  // the exponent of one, whatever the draws: every value in [1, 2)
  uint64_t bits_or = 0;
  for (int k = 0; k < 200; ++k) {
    morvel_float_rand(first.data(), n);
    EXPECT_EQ(first[0], kBias);
    for (int64_t i = 1; i <= n; ++i) bits_or |= first[i];
  }
  // 31-bit draws reach every bit of a word; 15-bit draws bits 2 .. 16 and 33 .. 47
  EXPECT_EQ(bits_or, lumval::flavour_windows ? 0x0000FFFE0001FFFCull : ~0ull);
}

}  // namespace
