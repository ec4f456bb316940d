// The Karatsuba product engine and the high-half product against plain
// schoolbook references, on both CPU paths.
#include "kernels/products/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "kernels/words/cpu.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/words.h"

using namespace lvtest;
using lumval::detail::engine_product;
using lumval::detail::engine_workspace_words;
using lumval::detail::high_half_product;
using lumval::detail::high_half_split;

namespace {

// Adds v at word w of r (most significant word first), carrying toward word 0.
void add_at(Words &r, int64_t w, uint64_t v) {
  for (; v != 0 && w >= 0; --w) {
    const uint64_t s = r[static_cast<size_t>(w)] + v;
    v = s < v ? 1 : 0;
    r[static_cast<size_t>(w)] = s;
  }
}

// 2s-word product, one partial product at a time.
Words plain_product(const Words &x, const Words &y) {
  const int64_t s = static_cast<int64_t>(x.size());
  Words r(static_cast<size_t>(2 * s), 0);
  for (int64_t i = 0; i < s; ++i) {
    for (int64_t j = 0; j < s; ++j) {
      const unsigned __int128 p = static_cast<unsigned __int128>(x[i]) * y[j];
      add_at(r, i + j + 1, static_cast<uint64_t>(p));
      add_at(r, i + j, static_cast<uint64_t>(p >> 64));
    }
  }
  return r;
}

// Pairs with i + j <= k in full, the high words of those with i + j = k + 1.
Words plain_half(const Words &x, const Words &y, int64_t k) {
  const int64_t n = static_cast<int64_t>(x.size());
  Words r(static_cast<size_t>(k + 2), 0);
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = 0; j < n && i + j <= k + 1; ++j) {
      const unsigned __int128 p = static_cast<unsigned __int128>(x[i]) * y[j];
      if (i + j <= k) add_at(r, i + j + 1, static_cast<uint64_t>(p));
      add_at(r, i + j, static_cast<uint64_t>(p >> 64));
    }
  }
  return r;
}

enum class Kind { random, ones, equal_halves, structured, top_word, low_ones };

Words operand(Rng &rng, int64_t s, Kind kind) {
  Words x(static_cast<size_t>(s));
  switch (kind) {
    case Kind::random:
      for (auto &w : x) w = rng();
      break;
    case Kind::ones:
      for (auto &w : x) w = ~0ull;
      break;
    case Kind::equal_halves: {  // Xhi = Xlo at the top split (zero difference)
      const int64_t h = (s + 1) / 2, l = s / 2;
      for (auto &w : x) w = rng();
      if (h > l) x[0] = 0;
      for (int64_t k = 0; k < l; ++k) x[static_cast<size_t>(h - l + k)] = x[static_cast<size_t>(h + k)];
      break;
    }
    case Kind::structured:
      for (auto &w : x) w = structured_word(rng);
      break;
    case Kind::top_word:  // nothing below word 0
      x.assign(x.size(), 0);
      x[0] = rng() | 1;
      break;
    case Kind::low_ones:  // zero upper half, all-ones lower half
      for (int64_t k = 0; k < s; ++k) x[static_cast<size_t>(k)] = 2 * k < s ? 0 : ~0ull;
      break;
  }
  return x;
}

class BothPaths : public CpuPathTest {};

Words engine(const Words &x, const Words &y) {
  const int64_t s = static_cast<int64_t>(x.size());
  Words ws(static_cast<size_t>(engine_workspace_words(s)), 0xDEADBEEFDEADBEEFull);
  engine_product(ws.data(), x.data(), y.data(), s);
  ws.resize(static_cast<size_t>(2 * s));
  return ws;
}

TEST_P(BothPaths, EngineMatchesSchoolbook) {
  Rng rng(20240601);
  std::vector<int64_t> sizes;
  for (int64_t s = 2; s <= 200; ++s) sizes.push_back(s);
  for (int64_t s : {320, 321, 720, 1022}) sizes.push_back(s);
  for (int64_t s : sizes) {
    const bool split_point = s == 40 || s == 41 || s == 80 || s == 81 || s == 160 || s == 161 || s > 200;
    for (Kind kx : {Kind::random, Kind::ones, Kind::equal_halves, Kind::structured}) {
      if (!split_point && kx == Kind::structured) continue;
      for (Kind ky : {Kind::random, Kind::ones, Kind::equal_halves, Kind::structured}) {
        if (!split_point && ky != kx && ky != Kind::random) continue;
        const Words x = operand(rng, s, kx), y = operand(rng, s, ky);
        ASSERT_EQ(hex(engine(x, y)), hex(plain_product(x, y)))
            << "s=" << s << " kinds " << int(kx) << "," << int(ky) << "\nx=" << hex(x) << "\ny=" << hex(y);
      }
    }
  }
}

TEST_P(BothPaths, EngineLeavesOperandsAndCopesWithSquares) {
  Rng rng(7);
  for (int64_t s : {2, 3, 41, 81, 161, 400}) {
    const Words x = operand(rng, s, Kind::random), keep = x;
    EXPECT_EQ(hex(engine(x, x)), hex(plain_product(x, x))) << "s=" << s;
    EXPECT_EQ(x, keep);
  }
}

TEST_P(BothPaths, HighHalfMatchesItsDefinition) {
  Rng rng(99);
  // the column bounds of numbers (n - 1) and arrays (n), and operands longer
  // or shorter than the triangle, at the unrolled sizes, the split points and
  // well above them
  for (int64_t n : {1,  2,  3,  4,  7,  15,  16,  17,  18,  31,  32,  33,  34,  40,  41,  63,  64,
                    65, 66, 81, 82, 83, 120, 129, 130, 161, 162, 163, 240, 321, 500, 719, 720, 1022}) {
    for (int64_t k : {n - 2, n - 1, n, n + 1}) {
      if (k < 0) continue;
      for (Kind kind : {Kind::random, Kind::ones, Kind::structured}) {
        const Words x = operand(rng, n, kind), y = operand(rng, n, kind == Kind::ones ? Kind::ones : Kind::random);
        Words t(static_cast<size_t>(k + 2));
        high_half_product(t.data(), x.data(), y.data(), n, k);
        ASSERT_EQ(hex(t), hex(plain_half(x, y, k))) << "n=" << n << " k=" << k << " kind " << int(kind);
      }
    }
  }
}

TEST_P(BothPaths, HighHalfOfLongOperandsMatchesItsDefinition) {
  // rectangles longer than the largest Karatsuba block are summed in blocks,
  // of equal or unequal lengths
  Rng rng(2718);
  for (int64_t n : {1023, 1024, 1025, 1100, 2100}) {
    for (int64_t k : {n - 1, n, n + 1}) {
      for (Kind kind : {Kind::random, Kind::ones}) {
        const Words x = operand(rng, n, kind), y = operand(rng, n, kind);
        Words t(static_cast<size_t>(k + 2));
        high_half_product(t.data(), x.data(), y.data(), n, k);
        ASSERT_EQ(hex(t), hex(plain_half(x, y, k))) << "n=" << n << " k=" << k << " kind " << int(kind);
      }
    }
  }
}

// The high-half sum with a square block of p words on top: the block's own
// carry below the cut is largest for all-ones operands (whose parts are all
// 0 modulo 2^64 - 1, in either of its forms), zero for operands with one
// word; the smallest block (2p = k + 2 or k + 3), the largest (p = k or the
// 512-word cap), the tuned shares of the band and the split into halves, for
// two operands and for one by itself, at the column bounds of numbers and
// arrays, around each band edge and crossover.
TEST_P(BothPaths, HighHalfBlocksMatchTheDefinition) {
  using lumval::detail::mulders_percent;
  using lumval::detail::share_words;
  Rng rng(1618);
  // each threshold's columns - 1, + 0 and + 1 (k + 1 is n or n + 1), the
  // smallest split sums, up to the 512-word block and random sizes beyond
  std::vector<int64_t> sizes = {18, 19, 100, 301, 719, 1022};
  std::vector<int64_t> edges = {lumval::kMuldersWords, lumval::kMuldersSquareWords};
  edges.insert(edges.end(), std::begin(lumval::kMuldersBandWords) + 1, std::end(lumval::kMuldersBandWords));
  for (int64_t c : edges) {
    for (int64_t d : {-2, -1, 0}) sizes.push_back(c + d);
  }
  for (int i = 0; i < 3; ++i) sizes.push_back(18 + static_cast<int64_t>(rng() % 2031));
  for (int64_t n : sizes) {
    if (n < 17 || n > 2048) continue;
    for (int64_t k : {n - 1, n}) {
      // the blocks the top level can take (2p >= k + 2, p <= k, p <= 512)
      std::vector<int64_t> blocks = {0};
      for (int64_t p : {(k + 3) / 2, share_words(k, mulders_percent(k)), share_words(k, mulders_percent(k, true)),
                        k < 512 ? k : int64_t{512}}) {
        if (2 * p >= k + 2 && p <= k && p <= 512 && std::find(blocks.begin(), blocks.end(), p) == blocks.end()) {
          blocks.push_back(p);
        }
      }
      for (int64_t p : blocks) {
        for (Kind kind : {Kind::random, Kind::ones, Kind::top_word, Kind::low_ones, Kind::structured}) {
          const Words x = operand(rng, n, kind), y = operand(rng, n, kind);
          for (bool square : {false, true}) {
            const Words &yy = square ? x : y;
            Words t(static_cast<size_t>(k + 2));
            LUMVAL_WITH_WORDS(high_half_split, t.data(), x.data(), yy.data(), n, k, p);
            ASSERT_EQ(hex(t), hex(plain_half(x, yy, k)))
                << "n=" << n << " k=" << k << " p=" << p << " kind " << int(kind) << " square " << square;
          }
        }
      }
    }
  }
}

LUMVAL_ON_EACH_CPU_PATH(BothPaths);

}  // namespace
