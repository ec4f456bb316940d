// Measures where the product methods cross over on this machine and writes
// kernels/products/thresholds.h:
//   kIfmaMinWords, kIfmaMinProducts, kIfmaSquareWords
//                the schoolbook product: the row kernel against the IFMA
//                kernel, on rectangles of 80 words by a shorter operand, on
//                squares of two operands (the least area), and on the square
//                of one (where the processor has no IFMA, the figures
//                compiled in stay);
//   kBaseSplitWords  a piece of the Karatsuba engine's base case: the
//                schoolbook product against one Karatsuba step over
//                schoolbook halves;
//   kBaseSplitSquareWords  the same for a square;
//   kBaseSplitRowsWords, kBaseSplitRowsSquareWords  the same on the row
//                kernel (the BMI2/ADX path without IFMA);
//   kToom3Words  the exact product of s words: one level of Toom-3 on top
//                against the Karatsuba engine;
//   kToom4Words  one level of Toom-4 on top against the faster of the two;
//   kToom6Words, kToom8Words (kToom6SquareWords, kToom8SquareWords)
//                one level of Toom-6 (Toom-8) on top against the fastest
//                of Toom-3 and Toom-4 (Toom-4 and Toom-6), to 2048 words,
//                for products (squares);
//   kMuldersPercent, kMuldersSquarePercent
//                the block of the high-half sum of k + 2 words, as a share
//                of k + 2, for each band of widths kMuldersBandWords: the
//                share fastest over four widths spread over the band.
//   kMuldersWords, kMuldersSquareWords
//                the high-half sum of k + 1 columns (of two operands, of one
//                by itself): that block on top against the split into halves.
//   kShortPercent, kShortSquarePercent
//                the top block of the short product of the exact kernels
//                (column bound n for n-word operands, 720 to 1024 words),
//                as a share of n + 2: the share fastest over those widths;
//   kShortProductWords
//                the exact kernels: the full exact product against that
//                short product.
// A crossover is the first size from which the second method is the faster
// one at nearly every measured size above it. Each figure is the least time of
// several interleaved runs, which on a busy machine is the steadiest one. Run
// pinned to one core:  taskset -c 3 tune_products kernels/products/thresholds.h
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernels/products/engine.h"
#include "kernels/products/short_product.h"
#include "kernels/words/cpu.h"

namespace {

using namespace lumval;
using namespace lumval::detail;
using Fn = std::function<void()>;

// A size no product reaches: the second method is never taken.
constexpr int64_t kNever = int64_t{1} << 40;

// Least time in ns of one call of each candidate over 40 * `trials` runs of
// calls adding up to about 0.05 ms each (one call at least), the candidates
// interleaved: on a shared machine short runs are the likelier to see a
// quiet core.
std::vector<double> least_times(const std::vector<Fn> &fns, int trials) {
  using clock = std::chrono::steady_clock;
  const auto time = [](const Fn &f, long reps) {
    const auto t0 = clock::now();
    for (long i = 0; i < reps; ++i) f();
    return std::chrono::duration<double, std::nano>(clock::now() - t0).count() / static_cast<double>(reps);
  };
  const double guess = std::max(time(fns[0], 3), 1.0);
  const long reps = std::max(1L, static_cast<long>(5e4 / guess));
  std::vector<double> least(fns.size(), 1e300);
  for (int t = 0; t < 40 * trials; ++t) {
    for (size_t i = 0; i < fns.size(); ++i) least[i] = std::min(least[i], time(fns[i], reps));
  }
  return least;
}

std::pair<double, double> race(const Fn &a, const Fn &b, int trials = 7) {
  const auto t = least_times({a, b}, trials);
  return {t[0], t[1]};
}

// The first size of `sizes` at which `second_wins` holds and from which it
// holds at three quarters of the sizes or more (a busy machine flips a close
// race now and then); kNever when there is none.
int64_t crossover(const std::vector<int64_t> &sizes, const std::function<bool(int64_t)> &second_wins) {
  std::vector<bool> wins;
  for (int64_t s : sizes) {
    wins.push_back(second_wins(s));
    std::fprintf(stderr, "  %5lld: %s\n", static_cast<long long>(s), wins.back() ? "second" : "first");
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    const auto from = static_cast<size_t>(std::count(wins.begin() + static_cast<std::ptrdiff_t>(i), wins.end(), true));
    if (wins[i] && 4 * from >= 3 * (sizes.size() - i)) return sizes[i];
  }
  return kNever;
}

std::vector<u64> random_words(std::mt19937_64 &rng, int64_t n) {
  std::vector<u64> w(static_cast<size_t>(n));
  for (auto &x : w) x = rng();
  return w;
}

template <class W>
void schoolbook(u64 *r, const u64 *x, const u64 *y, int64_t t) {
  if (x == y) {
    W::sqr_basecase(r, x, t);
  } else {
    W::mul_basecase(r, x, t, y, t);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <path of kernels/products/thresholds.h>\n", argv[0]);
    return 2;
  }
  std::mt19937_64 rng(1);

  int64_t ifma_words = kIfmaMinWords, ifma_products = kIfmaMinProducts, ifma_square = kIfmaSquareWords;
  if (best_cpu_path() >= CpuPath::avx512_ifma) {
    const auto rows_or_ifma = [&](int64_t nx, int64_t ny, bool square) {
      const auto x = random_words(rng, nx), y = random_words(rng, ny);
      std::vector<u64> r(static_cast<size_t>(nx + ny));
      const auto [tr, ti] = race(
          [&] {
            if (square) {
              words::sqr_basecase_bmi2(r.data(), x.data(), nx);
            } else {
              words::mul_basecase_bmi2(r.data(), x.data(), nx, y.data(), ny);
            }
          },
          [&] { words::mul_basecase_ifma(r.data(), x.data(), nx, square ? x.data() : y.data(), ny); });
      std::fprintf(stderr, "    %lld x %lld: rows %.0f ns, ifma %.0f ns\n", static_cast<long long>(nx),
                   static_cast<long long>(ny), tr, ti);
      return ti < tr;
    };
    std::vector<int64_t> short_sizes, square_sizes;
    for (int64_t t = 1; t <= 16; ++t) short_sizes.push_back(t);
    for (int64_t t = 4; t <= kIfmaShortWords; t += 2) square_sizes.push_back(t);
    std::fprintf(stderr, "schoolbook rectangle of 80 words: rows (first) or IFMA (second)\n");
    ifma_words = crossover(short_sizes, [&](int64_t t) { return rows_or_ifma(t, kIfmaLongWords, false); });
    std::fprintf(stderr, "schoolbook product of two operands: rows (first) or IFMA (second)\n");
    const int64_t side = crossover(square_sizes, [&](int64_t t) { return rows_or_ifma(t, t, false); });
    ifma_products = side == kNever ? kNever : side * side;
    std::fprintf(stderr, "schoolbook square: rows (first) or IFMA (second)\n");
    ifma_square = crossover(square_sizes, [&](int64_t t) { return rows_or_ifma(t, t, true); });
  }

  std::fprintf(stderr, "base case: schoolbook (first) or one Karatsuba step over it (second)\n");
  std::vector<int64_t> base_sizes;
  for (int64_t t = 16; t <= kEngineBaseWords; t += 2) base_sizes.push_back(t);
  const auto base_crossover = [&](bool square) {
    return crossover(base_sizes, [&](int64_t t) {
      const auto x = random_words(rng, t), y = square ? x : random_words(rng, t);
      const u64 *const py = square ? x.data() : y.data();
      // the engine splits its top level once, into halves of 20 words or fewer
      std::vector<u64> ws(static_cast<size_t>(engine_workspace_words(t)));
      const auto [tb, ts] = race([&] { LUMVAL_WITH_WORDS(schoolbook, ws.data(), x.data(), py, t); },
                                 [&] { engine_product(ws.data(), x.data(), py, t); });
      std::fprintf(stderr, "    %lld: schoolbook %.0f ns, split %.0f ns\n", static_cast<long long>(t), tb, ts);
      return ts < tb;
    });
  };
  const int64_t base_split = base_crossover(false);
  std::fprintf(stderr, "the same for squares\n");
  const int64_t base_split_square = base_crossover(true);
  int64_t rows_split = base_split, rows_split_square = base_split_square;
  if (best_cpu_path() >= CpuPath::avx512_ifma) {
    force_cpu_path(CpuPath::bmi2_adx);
    std::fprintf(stderr, "the same on the rows\n");
    rows_split = base_crossover(false);
    std::fprintf(stderr, "the same for squares on the rows\n");
    rows_split_square = base_crossover(true);
    force_cpu_path(best_cpu_path());
  }

  std::fprintf(stderr, "exact product: Karatsuba engine (first) or Toom-3 on top (second)\n");
  std::vector<int64_t> toom_sizes;
  for (int64_t s = 100; s <= 1400; s += 50) toom_sizes.push_back(s);
  const int64_t toom3 = crossover(toom_sizes, [&](int64_t s) {
    const auto x = random_words(rng, s), y = random_words(rng, s);
    std::vector<u64> ws(static_cast<size_t>(engine_workspace_words(s)));
    const auto [te, tt] = race([&] { engine_product(ws.data(), x.data(), y.data(), s); },
                               [&] { LUMVAL_WITH_WORDS(toom3_product, ws.data(), x.data(), y.data(), s); });
    std::fprintf(stderr, "    %lld: engine %.0f ns, toom %.0f ns\n", static_cast<long long>(s), te, tt);
    return tt < te;
  });

  std::fprintf(stderr, "exact product: the faster of engine and Toom-3 (first) or Toom-4 on top (second)\n");
  std::vector<int64_t> toom4_sizes;
  for (int64_t s = 60; s <= 1400; s += s < 400 ? 20 : 50) toom4_sizes.push_back(s);
  const int64_t toom4 = crossover(toom4_sizes, [&](int64_t s) {
    const auto x = random_words(rng, s), y = random_words(rng, s);
    std::vector<u64> ws(static_cast<size_t>(engine_workspace_words(s)));
    const auto [te, t4] = race([&] { engine_product(ws.data(), x.data(), y.data(), s); },
                               [&] { LUMVAL_WITH_WORDS(toom4_product, ws.data(), x.data(), y.data(), s); });
    const double t3 = race([&] { LUMVAL_WITH_WORDS(toom3_product, ws.data(), x.data(), y.data(), s); },
                           [&] { LUMVAL_WITH_WORDS(toom4_product, ws.data(), x.data(), y.data(), s); })
                          .first;
    std::fprintf(stderr, "    %lld: engine %.0f ns, toom3 %.0f ns, toom4 %.0f ns\n", static_cast<long long>(s), te, t3,
                 t4);
    return t4 < std::min(te, t3);
  });

  // Toom-6 and Toom-8 against the best below them, for products and for
  // squares; sizes to twice the largest precision
  std::vector<int64_t> high_sizes;
  for (int64_t s = 600; s <= 2048; s += 100) high_sizes.push_back(s);
  using Method = void (*)(u64 *, const u64 *, const u64 *, int64_t);
  const auto toom_r_crossover = [&](const char *what, bool square, const std::vector<Method> &below, Method method) {
    std::fprintf(stderr, "exact %s: the best of the methods below (first) or %s on top (second)\n",
                 square ? "square" : "product", what);
    return crossover(high_sizes, [&](int64_t s) {
      const auto x = random_words(rng, s), y = random_words(rng, s);
      const u64 *const py = square ? x.data() : y.data();
      std::vector<u64> ws(static_cast<size_t>(engine_workspace_words(s)));
      std::vector<Fn> fns;
      for (Method f : below) fns.push_back([&ws, &x, py, s, f] { f(ws.data(), x.data(), py, s); });
      fns.push_back([&ws, &x, py, s, method] { method(ws.data(), x.data(), py, s); });
      const auto t = least_times(fns, 11);
      const double first = *std::min_element(t.begin(), t.end() - 1);
      std::fprintf(stderr, "    %lld: below %.0f ns, %s %.0f ns\n", static_cast<long long>(s), first, what, t.back());
      return t.back() < first;
    });
  };
  const Method with3 = [](u64 *w, const u64 *a, const u64 *b, int64_t s) {
    LUMVAL_WITH_WORDS(toom3_product, w, a, b, s);
  };
  const Method with4 = [](u64 *w, const u64 *a, const u64 *b, int64_t s) {
    LUMVAL_WITH_WORDS(toom4_product, w, a, b, s);
  };
  const Method with6 = [](u64 *w, const u64 *a, const u64 *b, int64_t s) {
    with_words([](auto set, auto... arg) { toom_r_product<decltype(set), 6>(arg...); }, w, a, b, s);
  };
  const Method with8 = [](u64 *w, const u64 *a, const u64 *b, int64_t s) {
    with_words([](auto set, auto... arg) { toom_r_product<decltype(set), 8>(arg...); }, w, a, b, s);
  };
  int64_t toom6[2], toom8[2];
  for (int square = 0; square < 2; ++square) {
    toom6[square] = toom_r_crossover("Toom-6", square != 0, {with3, with4}, with6);
    toom8[square] = toom_r_crossover("Toom-8", square != 0, {with4, with6}, with8);
  }

  // the high-half sum of k + 1 columns of two operands or of one by itself,
  // with a block of each of `blocks` words on top (0: split into halves)
  const auto half_times = [&](int64_t k, const std::vector<int64_t> &blocks, bool square) {
    const int64_t n = k + 1;
    const auto x = random_words(rng, n), y = random_words(rng, n);
    std::vector<u64> t(static_cast<size_t>(k + 2));
    const u64 *yy = square ? x.data() : y.data();
    std::vector<Fn> fns;
    for (int64_t p : blocks) {
      fns.push_back([&t, &x, yy, n, k, p] { LUMVAL_WITH_WORDS(high_half_split, t.data(), x.data(), yy, n, k, p); });
    }
    return least_times(fns, 15);
  };
  // per band of widths, the share whose time relative to the fastest block
  // sums least over four widths spread over the band
  constexpr int64_t kMaxColumns = kHighHalfMaxWords + 1;
  int64_t percent[2][kMuldersBands], words[2];
  for (int square = 0; square < 2; ++square) {
    const char *what = square ? "square" : "product";
    std::fprintf(stderr, "high-half %s: the block's share by band\n", what);
    const std::vector<int64_t> shares = {50, 55, 60, 65, 70, 75, 80, 85, 90, 95};
    for (int64_t band = 0; band < kMuldersBands; ++band) {
      const int64_t lo = std::max<int64_t>(kMuldersBandWords[band], 40);
      const int64_t hi = band + 1 < kMuldersBands ? kMuldersBandWords[band + 1] - 1 : kMaxColumns;
      std::vector<double> cost(shares.size(), 0.0);
      for (int64_t c : {lo, lo + (hi - lo) / 3, lo + 2 * (hi - lo) / 3, hi}) {
        const int64_t k = c - 1;
        // each distinct block once
        std::vector<int64_t> blocks;
        for (int64_t share : shares) blocks.push_back(share_words(k, share));
        blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
        const auto t = half_times(k, blocks, square != 0);
        const double best = *std::min_element(t.begin(), t.end());
        std::fprintf(stderr, "  %lld columns:", static_cast<long long>(c));
        for (size_t i = 0; i < shares.size(); ++i) {
          const auto at = std::find(blocks.begin(), blocks.end(), share_words(k, shares[i])) - blocks.begin();
          cost[i] += t[static_cast<size_t>(at)] / best;
          std::fprintf(stderr, " %lld%% %.0f", static_cast<long long>(shares[i]), t[static_cast<size_t>(at)]);
        }
        std::fprintf(stderr, "\n");
      }
      percent[square][band] = shares[static_cast<size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin())];
      std::fprintf(stderr, "  from %lld columns: %lld%%\n", static_cast<long long>(kMuldersBandWords[band]),
                   static_cast<long long>(percent[square][band]));
    }
    std::fprintf(stderr, "high-half %s: halves (first) or the band's block (second)\n", what);
    std::vector<int64_t> columns;
    for (int64_t c = 17; c < 240; c += 8) columns.push_back(c);
    for (int64_t c = 240; c <= kMaxColumns; c += 40) columns.push_back(c);
    words[square] = crossover(columns, [&](int64_t c) {
      const auto t = half_times(c - 1, {0, share_words(c - 1, percent[square][mulders_band(c)])}, square != 0);
      std::fprintf(stderr, "    %lld: halves %.0f ns, block %.0f ns\n", static_cast<long long>(c), t[0], t[1]);
      return t[1] < t[0];
    });
  }
  const auto list = [](const int64_t *v) {
    std::string s;
    for (int64_t i = 0; i < kMuldersBands; ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s;
  };
  const std::string edges = list(kMuldersBandWords), shares = list(percent[0]), square_shares = list(percent[1]);

  // the short product of the exact kernels: the high-half sum of column
  // bound n of n-word operands, with a block of each share
  int64_t short_percent[2];
  const std::vector<int64_t> short_shares = {55, 60, 65, 70, 75, 80, 85};
  const auto short_times = [&](int64_t n, const std::vector<int64_t> &candidates, bool square) {
    const auto x = random_words(rng, n), y = random_words(rng, n);
    std::vector<u64> t(static_cast<size_t>(short_top_words(n)));
    const u64 *yy = square ? x.data() : y.data();
    std::vector<Fn> fns;
    for (int64_t share : candidates) {
      const int64_t p = short_block_words(n, share);
      fns.push_back([&t, &x, yy, n, p] { LUMVAL_WITH_WORDS(high_half_block, t.data(), x.data(), yy, n, n, p); });
    }
    return least_times(fns, 9);
  };
  for (int square = 0; square < 2; ++square) {
    std::fprintf(stderr, "short %s: the block's share\n", square ? "square" : "product");
    std::vector<double> cost(short_shares.size(), 0.0);
    for (int64_t n : {720, 820, 920, 1022}) {
      const auto t = short_times(n, short_shares, square != 0);
      const double best = *std::min_element(t.begin(), t.end());
      std::fprintf(stderr, "  n=%lld:", static_cast<long long>(n));
      for (size_t i = 0; i < short_shares.size(); ++i) {
        cost[i] += t[i] / best;
        std::fprintf(stderr, " %lld%% %.0f", static_cast<long long>(short_shares[i]), t[i]);
      }
      std::fprintf(stderr, "\n");
    }
    short_percent[square] =
        short_shares[static_cast<size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin())];
  }
  std::fprintf(stderr, "exact kernels: full product (first) or short product (second)\n");
  std::vector<int64_t> short_sizes;
  for (int64_t n = 40; n <= 720; n += n < 200 ? 20 : 80) short_sizes.push_back(n);
  const int64_t short_words = crossover(short_sizes, [&](int64_t n) {
    const auto x = random_words(rng, n), y = random_words(rng, n);
    std::vector<u64> ws(static_cast<size_t>(exact_workspace_words(n))), t(static_cast<size_t>(short_top_words(n)));
    const int64_t p = short_block_words(n, short_percent[0]);
    const auto [tf, ts] = race([&] { exact_product(ws.data(), x.data(), y.data(), n); },
                               [&] { LUMVAL_WITH_WORDS(high_half_block, t.data(), x.data(), y.data(), n, n, p); });
    std::fprintf(stderr, "    %lld: full %.0f ns, short %.0f ns\n", static_cast<long long>(n), tf, ts);
    return ts < tf;
  });

  FILE *f = std::fopen(argv[1], "w");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// Crossover sizes between the product methods, measured on the build machine\n"
               "// by tools/tune_products (which rewrites this file). Every method gives the\n"
               "// same bits; these sizes decide speed only.\n"
               "#pragma once\n\n"
               "#include <cstdint>\n\n"
               "namespace lumval {\n\n"
               "// The schoolbook products take the IFMA kernel (where the processor has it)\n"
               "// when the shorter operand has kIfmaMinWords words or more and the operands\n"
               "// kIfmaMinProducts word products or more; squares from kIfmaSquareWords\n"
               "// words (the row kernel forms each product of two words once).\n"
               "inline constexpr std::int64_t kIfmaMinWords = %lld;\n"
               "inline constexpr std::int64_t kIfmaMinProducts = %lld;\n"
               "inline constexpr std::int64_t kIfmaSquareWords = %lld;\n\n"
               "// The Karatsuba engine's base case takes one Karatsuba step over schoolbook\n"
               "// halves for pieces of this many words or more (up to its 40); squares\n"
               "// from their own size.\n"
               "inline constexpr std::int64_t kBaseSplitWords = %lld;\n"
               "inline constexpr std::int64_t kBaseSplitSquareWords = %lld;\n"
               "// The same where the schoolbook products run on the rows (no IFMA).\n"
               "inline constexpr std::int64_t kBaseSplitRowsWords = %lld;\n"
               "inline constexpr std::int64_t kBaseSplitRowsSquareWords = %lld;\n\n"
               "// Exact products of this many words or more take Toom-3 on top of the\n"
               "// Karatsuba engine (at most kToomLevels levels of it).\n"
               "inline constexpr std::int64_t kToom3Words = %lld;\n\n"
               "// Exact products of this many words or more take Toom-4 (before Toom-3).\n"
               "inline constexpr std::int64_t kToom4Words = %lld;\n\n"
               "// Exact products of this many words or more take Toom-6, and Toom-8 (before\n"
               "// the methods above); squares from their own sizes.\n"
               "inline constexpr std::int64_t kToom6Words = %lld;\n"
               "inline constexpr std::int64_t kToom8Words = %lld;\n"
               "inline constexpr std::int64_t kToom6SquareWords = %lld;\n"
               "inline constexpr std::int64_t kToom8SquareWords = %lld;\n\n"
               "// High-half sums of kMuldersWords columns or more take an exact square block\n"
               "// and two triangles; narrower ones split into halves. The block's share of\n"
               "// the k + 2 words of a sum of k + 1 columns is kMuldersPercent[i] per cent in\n"
               "// the band of kMuldersBandWords[i] columns up to the next edge. The same for\n"
               "// a square, with its own figures.\n"
               "inline constexpr std::int64_t kMuldersBands = %lld;\n"
               "inline constexpr std::int64_t kMuldersBandWords[kMuldersBands] = {%s};\n"
               "inline constexpr std::int64_t kMuldersWords = %lld;\n"
               "inline constexpr std::int64_t kMuldersPercent[kMuldersBands] = {%s};\n"
               "inline constexpr std::int64_t kMuldersSquareWords = %lld;\n"
               "inline constexpr std::int64_t kMuldersSquarePercent[kMuldersBands] = {%s};\n\n"
               "// The exact kernels of numbers and fixed-point arrays read their words off a\n"
               "// high-half sum from kShortProductWords words up, where it proves them, with\n"
               "// a top block of kShortPercent (kShortSquarePercent for a square) per cent of\n"
               "// its width.\n"
               "inline constexpr std::int64_t kShortProductWords = %lld;\n"
               "inline constexpr std::int64_t kShortPercent = %lld;\n"
               "inline constexpr std::int64_t kShortSquarePercent = %lld;\n\n"
               "}  // namespace lumval\n",
               static_cast<long long>(ifma_words), static_cast<long long>(ifma_products),
               static_cast<long long>(ifma_square), static_cast<long long>(base_split),
               static_cast<long long>(base_split_square), static_cast<long long>(rows_split),
               static_cast<long long>(rows_split_square), static_cast<long long>(toom3), static_cast<long long>(toom4),
               static_cast<long long>(toom6[0]), static_cast<long long>(toom8[0]), static_cast<long long>(toom6[1]),
               static_cast<long long>(toom8[1]), static_cast<long long>(kMuldersBands), edges.c_str(),
               static_cast<long long>(words[0]), shares.c_str(), static_cast<long long>(words[1]),
               square_shares.c_str(), static_cast<long long>(short_words), static_cast<long long>(short_percent[0]),
               static_cast<long long>(short_percent[1]));
  std::fclose(f);
  std::printf("kIfmaMinWords = %lld, kIfmaMinProducts = %lld, kIfmaSquareWords = %lld\n",
              static_cast<long long>(ifma_words), static_cast<long long>(ifma_products),
              static_cast<long long>(ifma_square));
  std::printf(
      "kBaseSplitWords = %lld\nkBaseSplitSquareWords = %lld\nkBaseSplitRowsWords = %lld\n"
      "kBaseSplitRowsSquareWords = %lld\nkToom3Words = %lld\nkToom4Words = %lld\n"
      "kToom6Words = %lld\nkToom8Words = %lld\nkToom6SquareWords = %lld\nkToom8SquareWords = %lld\n"
      "kMuldersWords = %lld, kMuldersPercent = {%s}\nkMuldersSquareWords = %lld, kMuldersSquarePercent = {%s}\n"
      "kShortProductWords = %lld, kShortPercent = %lld, kShortSquarePercent = %lld\n",
      static_cast<long long>(base_split), static_cast<long long>(base_split_square), static_cast<long long>(rows_split),
      static_cast<long long>(rows_split_square), static_cast<long long>(toom3), static_cast<long long>(toom4),
      static_cast<long long>(toom6[0]), static_cast<long long>(toom8[0]), static_cast<long long>(toom6[1]),
      static_cast<long long>(toom8[1]), static_cast<long long>(words[0]), shares.c_str(),
      static_cast<long long>(words[1]), square_shares.c_str(), static_cast<long long>(short_words),
      static_cast<long long>(short_percent[0]), static_cast<long long>(short_percent[1]));
  return 0;
}
