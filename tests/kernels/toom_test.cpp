// The exact product above the Karatsuba engine (Toom-3) against GMP's exact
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

TEST_P(ExactProduct, MatchesGmpWhereEachLevelStarts) {
  // Toom-3 on top from kToom3Words; its middle sub-products (ceil(s/3) + 1
  // words) take it from 3 kToom3Words - 5, the two outer ones a little later
  const int64_t t = kToom3Words;
  if (t > 2048) GTEST_SKIP() << "Toom-3 is not taken on this machine";
  Rng rng(31);
  for (int64_t s : {t - 1, t, t + 1, t + 2, 3 * t - 6, 3 * t - 5, 3 * t - 4, 3 * t - 3, 3 * t - 2}) {
    for (int kind = 0; kind < 3; ++kind) {
      const Words x = operand(rng, s, kind), y = operand(rng, s, kind == 1 ? 1 : 0);
      ASSERT_EQ(hex(exact(x, y)), hex(gmp_product(x, y))) << "s=" << s << " kind " << kind;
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
