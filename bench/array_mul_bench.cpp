// Products of fixed-point arrays beside GMP's mpn_mul_n (and mpn_sqr) at the
// same number of words.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <algorithm>
#include <random>
#include <vector>

#include "lumval.h"

namespace {

// morvel_array_mul needs at least 3 words
const std::vector<int64_t> kSizes = {3, 4, 8, 16, 32, 64, 128, 256, 512, 719, 720, 1022};

// Draws from the caller's generator, so two calls in a row on one rng give different a and b.
std::vector<uint64_t> operand(std::mt19937_64 &rng, int64_t n) {
  std::vector<uint64_t> x(static_cast<size_t>(n));
  for (auto &w : x) w = rng();
  return x;
}

// Every kernel passed here has the same signature; with Square set, a is passed as both operands,
// so a squaring is timed through the ordinary product entry.
template <uint64_t (*Kernel)(uint64_t *, const uint64_t *, const uint64_t *, int64_t), bool Square>
void lumval_kernel(benchmark::State &state) {
  const int64_t n = state.range(0);
  std::mt19937_64 rng(1);
  const auto a = operand(rng, n), b = operand(rng, n);
  // Only n words of output, whereas the GMP benchmarks below write a full 2n-word product.
  std::vector<uint64_t> c(static_cast<size_t>(n));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Kernel(c.data(), a.data(), Square ? a.data() : b.data(), n));
    benchmark::ClobberMemory();
  }
}

void gmp_mul_n(benchmark::State &state) {
  const int64_t n = state.range(0);
  std::mt19937_64 rng(1);
  const auto a = operand(rng, n), b = operand(rng, n);
  std::vector<mp_limb_t> p(static_cast<size_t>(2 * n));
  for (auto _ : state) {
    // a.data() is passed without a cast, which compiles only when mp_limb_t is the same type as
    // uint64_t.
    mpn_mul_n(p.data(), a.data(), b.data(), n);
    benchmark::ClobberMemory();
  }
}

void gmp_sqr(benchmark::State &state) {
  const int64_t n = state.range(0);
  std::mt19937_64 rng(1);
  const auto a = operand(rng, n);
  std::vector<mp_limb_t> p(static_cast<size_t>(2 * n));
  for (auto _ : state) {
    // GMP's dedicated squaring, the counterpart of array_mul_square.
    mpn_sqr(p.data(), a.data(), n);
    benchmark::ClobberMemory();
  }
}

// Every size, with a "min" statistic over the repetitions: on a shared
// machine the fastest repetition is the steadiest figure
// (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
void sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : kSizes) b->Arg(n);
  // The extra "min" row is produced only when repetitions are requested.
  b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
}

// Name() replaces the template instantiation with a short label in the report.
BENCHMARK(lumval_kernel<morvel_array_mul, false>)->Name("array_mul")->Apply(sizes);
BENCHMARK(gmp_mul_n)->Name("mpn_mul_n")->Apply(sizes);
BENCHMARK(lumval_kernel<morvel_array_mul, true>)->Name("array_mul_square")->Apply(sizes);
BENCHMARK(gmp_sqr)->Name("mpn_sqr")->Apply(sizes);
BENCHMARK(lumval_kernel<morvel_array_mul_h, false>)->Name("array_mul_h")->Apply(sizes);
BENCHMARK(lumval_kernel<morvel_array_mul_k, false>)->Name("array_mul_k")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
