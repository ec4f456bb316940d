// The exact product above the Karatsuba engine (Toom-3, Toom-4) against GMP's exact
// product, at the sizes where each method and each level of it first
// applies, at random sizes up to 2048 words and with operands that stress
// the carries; its workspace against the engine's.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cpu_paths.h"
#include "kernels/product_engine.h"
#include "oracle.h"

using namespace lvtest;
using lumval::kToom3Words;
using lumval::kToom4Words;
using lumval::detail::engine_workspace_words;
using lumval::detail::exact_workspace_words;

namespace {

// The product by GMP, most significant word first.
Words gmp_product(const Words &x, const Words &y) {
  const auto s = static_cast<mp_size_t>(x.size());
  std::vector<mp_limb_t> a(x.rbegin(), x.rend()), b(y.rbegin(), y.rend()), p(static_cast<size_t>(2 * s));
  mpn_mul_n(p.data(), a.data(), b.data(), s);
  return Words(p.rbegin(), p.rend());
}

// Random words, all ones, or sparse words with long runs of ones and zeros.
Words operand(Rng &rng, int64_t s, int kind) {
  Words w(static_cast<size_t>(s));
  for (auto &x : w) x = kind == 0 ? rng() : kind == 1 ? ~0ull : structured_word(rng);
  return w;
}

// The pieces of ceil(s/parts) words (counted from the last word) all ones
// where their index is odd (odd = true) or even, zeros elsewhere: the values
// at the negative points are as large as they get, negative for odd ones.
Words pieces(int64_t s, int64_t parts, bool odd) {
  const int64_t k = (s + parts - 1) / parts;
  Words w(static_cast<size_t>(s));
  for (int64_t i = 0; i < s; ++i) w[static_cast<size_t>(i)] = ((s - 1 - i) / k % 2 == 1) == odd ? ~0ull : 0;
  return w;
}

Words exact(const Words &x, const Words &y) {
  const int64_t s = static_cast<int64_t>(x.size());
  Words ws(static_cast<size_t>(exact_workspace_words(s)) + 8, 0xDEADBEEFDEADBEEFull);
  lumval::detail::exact_product(ws.data(), x.data(), y.data(), s);
  // the words past the stated workspace stay as they were
  EXPECT_TRUE(std::all_of(ws.end() - 8, ws.end(), [](uint64_t w) { return w == 0xDEADBEEFDEADBEEFull; })) << "s=" << s;
  ws.resize(static_cast<size_t>(2 * s));
  return ws;
}

class ExactProduct : public CpuPathTest {};

// The sizes around which each method and each level of it first applies:
// Toom-3 on top from kToom3Words, Toom-4 from kToom4Words; the middle
// sub-products (ceil(s/3) + 1 and ceil(s/4) + 1 words) take them a level
// down, the outer ones a little later.
std::vector<int64_t> level_starts() {
  const int64_t t3 = kToom3Words, t4 = kToom4Words;
  std::vector<int64_t> starts, sizes;
  for (int64_t t : {t3, t4}) {
    starts.push_back(t);
    starts.push_back(3 * (t - 2) + 1);  // Toom-3's middle pieces reach t
    starts.push_back(4 * (t - 2) + 1);  // Toom-4's
  }
  for (int64_t s0 : starts) {
    for (int64_t s = s0 - 1; s <= s0 + 3; ++s) {
      if (s >= 2 && s <= 2048) sizes.push_back(s);
    }
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

TEST_P(ExactProduct, MatchesGmpWhereEachLevelStarts) {
  const std::vector<int64_t> sizes = level_starts();
  Rng rng(31);
  for (int64_t s : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      const Words x = operand(rng, s, kind), y = operand(rng, s, kind == 1 ? 1 : 0);
      ASSERT_EQ(hex(exact(x, y)), hex(gmp_product(x, y))) << "s=" << s << " kind " << kind;
      ASSERT_EQ(hex(exact(x, x)), hex(gmp_product(x, x))) << "square, s=" << s << " kind " << kind;
    }
    for (int64_t parts : {3, 4}) {
      for (bool odd : {false, true}) {
        const Words x = pieces(s, parts, odd), y = pieces(s, parts, !odd);
        ASSERT_EQ(hex(exact(x, y)), hex(gmp_product(x, y))) << "s=" << s << " pieces " << parts << " odd " << odd;
        ASSERT_EQ(hex(exact(x, x)), hex(gmp_product(x, x))) << "square, s=" << s << " pieces " << parts;
      }
    }
  }
}

TEST_P(ExactProduct, MatchesGmpAtRandomSizes) {
  Rng rng(2048);
  for (int i = 0; i < 12; ++i) {
    const int64_t s = 1 + static_cast<int64_t>(rng() % 2048);
    const Words x = operand(rng, s, 2), y = operand(rng, s, 0);
    ASSERT_EQ(hex(exact(x, y)), hex(gmp_product(x, y))) << "s=" << s;
    ASSERT_EQ(hex(exact(x, x)), hex(gmp_product(x, x))) << "square, s=" << s;
  }
  const Words ones = operand(rng, 2048, 1);
  ASSERT_EQ(hex(exact(ones, ones)), hex(gmp_product(ones, ones)));
}

LUMVAL_ON_EACH_CPU_PATH(ExactProduct);

TEST(ExactProductWorkspace, NeverAboveTheEngines) {
  for (int64_t s = 1; s <= 4096; ++s) {
    ASSERT_LE(exact_workspace_words(s), engine_workspace_words(s)) << "s=" << s;
  }
}

}  // namespace
