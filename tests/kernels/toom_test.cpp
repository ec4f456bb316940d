// The exact product above the Karatsuba engine (Toom-3, -4, -6, -8) against GMP's exact
// product, at the sizes where each method and each level of it first
// applies, at random sizes up to 2048 words and with operands that stress
// the carries; its workspace against the engine's.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernels/products/engine.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;
using lumval::kToom3Words;
using lumval::kToom4Words;
using lumval::kToom6SquareWords;
using lumval::kToom6Words;
using lumval::kToom8SquareWords;
using lumval::kToom8Words;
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

// ws[0 .. 2s-1] = x * y with one level of Toom-r on top, on the current set
// of word primitives.
template <int R>
void on_top(uint64_t *ws, const uint64_t *x, const uint64_t *y, int64_t s) {
  lumval::with_words(
      [](auto set, auto... a) {
        using W = decltype(set);
        if constexpr (R == 3) {
          lumval::detail::toom3_product<W>(a...);
        } else if constexpr (R == 4) {
          lumval::detail::toom4_product<W>(a...);
        } else {
          lumval::detail::toom_r_product<W, R>(a...);
        }
      },
      ws, x, y, s);
}

// The sizes around which each method and each level of it first applies:
// Toom-3 on top from kToom3Words, Toom-4, -6 and -8 from theirs (products and
// squares); the middle sub-products (ceil(s/r) + 1 words for Toom-r) take
// them a level down, the outer ones a little later.
std::vector<int64_t> level_starts() {
  std::vector<int64_t> starts, sizes;
  for (int64_t t : {kToom3Words, kToom4Words, kToom6Words, kToom8Words, kToom6SquareWords, kToom8SquareWords}) {
    starts.push_back(t);
    for (int64_t r : {3, 4, 6, 8}) starts.push_back(r * (t - 2) + 1);  // Toom-r's middle pieces reach t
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
    for (int64_t parts : {3, 4, 6, 8}) {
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

// Each method with one level on top whatever the thresholds, from the
// smallest size it takes to 2048 words, with the sub-products below as
// usual; in the engine's workspace.
TEST_P(ExactProduct, EachMethodOnTopMatchesGmp) {
  struct Case {
    int64_t parts, min;
    void (*method)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);
  };
  // Toom-3 and Toom-4 fit in the engine's workspace from 21 and 27 words
  const Case cases[] = {
      {3, 21, on_top<3>},
      {4, 27, on_top<4>},
      {6, lumval::detail::toom::kToomMinWords<6>, on_top<6>},
      {8, lumval::detail::toom::kToomMinWords<8>, on_top<8>},
  };
  Rng rng(68);
  for (const Case &c : cases) {
    const int64_t random_size = c.min + static_cast<int64_t>(rng() % 2000);
    for (int64_t s :
         {c.min, c.min + 1, c.min + c.parts - 1, 719 + c.parts, int64_t{1022}, int64_t{2048}, random_size}) {
      Words ws(static_cast<size_t>(engine_workspace_words(s)) + 8, 0xDEADBEEFDEADBEEFull);
      const auto product = [&](const Words &x, const Words &y) {
        c.method(ws.data(), x.data(), x == y ? x.data() : y.data(), s);
        EXPECT_TRUE(std::all_of(ws.end() - 8, ws.end(), [](uint64_t w) { return w == 0xDEADBEEFDEADBEEFull; }));
        return Words(ws.begin(), ws.begin() + 2 * s);
      };
      const Words operands[][2] = {
          {operand(rng, s, 0), operand(rng, s, 2)},
          {operand(rng, s, 1), operand(rng, s, 1)},
          {pieces(s, c.parts, true), pieces(s, c.parts, false)},
          {pieces(s, c.parts, false), pieces(s, c.parts, true)},
      };
      for (const auto &xy : operands) {
        ASSERT_EQ(hex(product(xy[0], xy[1])), hex(gmp_product(xy[0], xy[1]))) << "Toom-" << c.parts << " s=" << s;
        ASSERT_EQ(hex(product(xy[0], xy[0])), hex(gmp_product(xy[0], xy[0])))
            << "Toom-" << c.parts << " square, s=" << s;
      }
    }
  }
}

LUMVAL_ON_EACH_CPU_PATH(ExactProduct);

// The exact product's workspace, and that of each method on top whatever
// the thresholds.
TEST(ExactProductWorkspace, NeverAboveTheEngines) {
  namespace toom = lumval::detail::toom;
  const auto below = [](int64_t m) { return exact_workspace_words(m, lumval::kToomLevels - 1); };
  for (int64_t s = 1; s <= 4096; ++s) {
    ASSERT_LE(exact_workspace_words(s), engine_workspace_words(s)) << "s=" << s;
    const std::pair<int64_t, int64_t> methods[] = {
        {21, toom::toom3_workspace_words(s, below)},
        {27, toom::toom4_workspace_words(s, below)},
        {toom::kToomMinWords<6>, toom::toom_r_workspace_words<6>(s, below)},
        {toom::kToomMinWords<8>, toom::toom_r_workspace_words<8>(s, below)},
    };
    for (const auto &[min, words] : methods) {
      if (s >= min) {
        ASSERT_LE(words, engine_workspace_words(s)) << "s=" << s << ", from " << min;
      }
    }
  }
}

}  // namespace
