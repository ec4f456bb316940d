// The BMI2/ADX schoolbook base case beside GMP's: mul_basecase and sqr_basecase at
// n x n words and on a few rectangles, in core cycles per word product. The
// processor's clock is found once at start from a chain of dependent
// additions (one a cycle) timed by the time-stamp counter.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <x86intrin.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernels/words/primitives.h"

extern "C" {
void __gmpn_mul_basecase(mp_ptr, mp_srcptr, mp_size_t, mp_srcptr, mp_size_t);
void __gmpn_sqr_basecase(mp_ptr, mp_srcptr, mp_size_t);
}

namespace {

// core cycles per time-stamp tick
double core_per_tick() {
  static const double ratio = [] {
    double best = 0;
    for (int t = 0; t < 5; ++t) {
      uint64_t x = 1;
      const uint64_t a = __rdtsc();
      constexpr long kTurns = 20000000;
      for (long i = 0; i < kTurns; ++i)
        __asm__ volatile("add %0,%0\n\tadd %0,%0\n\tadd %0,%0\n\tadd %0,%0\n\t" : "+r"(x));
      const double r = 4.0 * kTurns / static_cast<double>(__rdtsc() - a);
      best = std::max(best, r);
    }
    return best;
  }();
  return ratio;
}

// Runs f in the benchmark loop and reports core cycles per word product.
template <class F>
void timed(benchmark::State &state, double products, F f) {
  const double scale = core_per_tick();
  uint64_t ticks = 0;
  for (auto _ : state) {
    const uint64_t a = __rdtsc();
    f();
    ticks += __rdtsc() - a;
    benchmark::ClobberMemory();
  }
  state.counters["cycles_per_word_product"] =
      static_cast<double>(ticks) * scale / (static_cast<double>(state.iterations()) * products);
}

std::vector<uint64_t> words(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> w(static_cast<size_t>(n));
  for (auto &x : w) x = rng();
  return w;
}

// range(0) words of x times range(1) words of y (range(1) = 0: square shape)
void lumval_mul(benchmark::State &state) {
  const int64_t nx = state.range(0), ny = state.range(1) ? state.range(1) : nx;
  const auto x = words(nx, 1), y = words(ny, 2);
  std::vector<uint64_t> r(static_cast<size_t>(nx + ny));
  timed(state, static_cast<double>(nx * ny),
        [&] { lumval::words::mul_basecase_bmi2(r.data(), x.data(), nx, y.data(), ny); });
}

void gmp_mul(benchmark::State &state) {
  const int64_t nx = state.range(0), ny = state.range(1) ? state.range(1) : nx;
  const auto x = words(nx, 1), y = words(ny, 2);
  std::vector<uint64_t> r(static_cast<size_t>(nx + ny));
  // GMP wants the longer operand first
  const bool swap = ny > nx;
  timed(state, static_cast<double>(nx * ny), [&] {
    if (swap) {
      __gmpn_mul_basecase(reinterpret_cast<mp_ptr>(r.data()), reinterpret_cast<mp_srcptr>(y.data()), ny,
                          reinterpret_cast<mp_srcptr>(x.data()), nx);
    } else {
      __gmpn_mul_basecase(reinterpret_cast<mp_ptr>(r.data()), reinterpret_cast<mp_srcptr>(x.data()), nx,
                          reinterpret_cast<mp_srcptr>(y.data()), ny);
    }
  });
}

// squares: per word product of the n x n product they stand for
void lumval_sqr(benchmark::State &state) {
  const int64_t n = state.range(0);
  const auto x = words(n, 1);
  std::vector<uint64_t> r(static_cast<size_t>(2 * n));
  timed(state, static_cast<double>(n * n), [&] { lumval::words::sqr_basecase_bmi2(r.data(), x.data(), n); });
}

void gmp_sqr(benchmark::State &state) {
  const int64_t n = state.range(0);
  const auto x = words(n, 1);
  std::vector<uint64_t> r(static_cast<size_t>(2 * n));
  timed(state, static_cast<double>(n * n),
        [&] { __gmpn_sqr_basecase(reinterpret_cast<mp_ptr>(r.data()), reinterpret_cast<mp_srcptr>(x.data()), n); });
}

void squares(benchmark::internal::Benchmark *b) {
  for (int64_t n : {8, 16, 24, 32, 40, 64}) b->Args({n, 0});
}
void sqr_sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : {8, 16, 24, 32, 40, 64}) b->Arg(n);
}
// the division's blocks and the short product's strips
void rectangles(benchmark::internal::Benchmark *b) {
  for (auto [nx, ny] : {std::pair<int64_t, int64_t>{72, 128}, {40, 128}, {8, 128}, {2, 128}, {16, 5}})
    b->Args({nx, ny});
}

BENCHMARK(lumval_mul)->Apply(squares)->Apply(rectangles);
BENCHMARK(gmp_mul)->Apply(squares)->Apply(rectangles);
BENCHMARK(lumval_sqr)->Apply(sqr_sizes);
BENCHMARK(gmp_sqr)->Apply(sqr_sizes);

}  // namespace

BENCHMARK_MAIN();
