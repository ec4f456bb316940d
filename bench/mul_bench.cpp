// Multiplication of numbers beside MPFR at the same precision (64n+1 bits).
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <algorithm>
#include <random>
#include <vector>

#include "lumval.h"

namespace {

const std::vector<int64_t> kSizes = {2, 4, 8, 16, 32, 64, 128, 256, 512, 719, 720, 1022};

std::vector<uint64_t> operand(std::mt19937_64 &rng, int64_t n) {
  std::vector<uint64_t> x(static_cast<size_t>(n + 1));
  x[0] = 0x3FFFFFFFFFFFFFFFull;  // in [1, 2)
  for (int64_t i = 1; i <= n; ++i) x[static_cast<size_t>(i)] = rng();
  return x;
}

// Square: both operands the same storage (the kernels square).
template <uint64_t (*Kernel)(uint64_t *, const uint64_t *, const uint64_t *, int64_t), bool PerProduct = false,
          bool Square = false>
void lumval_kernel(benchmark::State &state) {
  const int64_t n = state.range(0);
  std::mt19937_64 rng(1);
  const auto a = operand(rng, n), b = operand(rng, n);
  const uint64_t *const pb = Square ? a.data() : b.data();
  std::vector<uint64_t> c(static_cast<size_t>(n + 1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Kernel(c.data(), a.data(), pb, n));
    benchmark::ClobberMemory();
  }
  // time per word product of the high-half product, n(n+1)/2 of them
  if (PerProduct) {
    state.counters["ns_per_word_product"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n * (n + 1) / 2),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}

template <bool Square = false>
void mpfr(benchmark::State &state) {
  const int64_t n = state.range(0);
  const mpfr_prec_t prec = 64 * n + 1;
  mpfr_t a, b, c;
  mpfr_inits2(prec, a, b, c, static_cast<mpfr_ptr>(nullptr));
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  mpfr_urandomb(a, rs);
  mpfr_urandomb(b, rs);
  mpfr_add_ui(a, a, 1, MPFR_RNDN);
  mpfr_add_ui(b, b, 1, MPFR_RNDN);
  for (auto _ : state) {
    if constexpr (Square) {
      benchmark::DoNotOptimize(mpfr_sqr(c, a, MPFR_RNDN));
    } else {
      benchmark::DoNotOptimize(mpfr_mul(c, a, b, MPFR_RNDN));
    }
    benchmark::ClobberMemory();
  }
  gmp_randclear(rs);
  mpfr_clears(a, b, c, static_cast<mpfr_ptr>(nullptr));
}

// Every size, with a "min" statistic over the repetitions: on a shared
// machine the fastest repetition is the steadiest figure
// (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
void sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : kSizes) b->Arg(n);
  b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(lumval_kernel<morvel_float_mul>)->Name("mul")->Apply(sizes);
BENCHMARK(mpfr<false>)->Name("mpfr_mul")->Apply(sizes);
BENCHMARK(lumval_kernel<morvel_float_mul, false, true>)->Name("sqr")->Apply(sizes);
BENCHMARK(mpfr<true>)->Name("mpfr_sqr")->Apply(sizes);
BENCHMARK(lumval_kernel<morvel_float_mul_h, true>)->Name("mul_h")->Apply(sizes);
BENCHMARK(lumval_kernel<morvel_float_mul_k>)->Name("mul_k")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
