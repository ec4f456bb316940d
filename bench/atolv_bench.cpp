// Decimal input: morvel_float_atolv beside mpfr_strtofr at the same precision
// (64n+1 bits), for literals of 20, 100 and 1000 significant digits.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <random>
#include <string>
#include <vector>

#include "lumval.h"

namespace {

// d random digits with the point after the first and a decimal exponent.
std::string literal(int64_t d, const char *exponent) {
  std::mt19937_64 rng(static_cast<uint64_t>(d));
  std::string s(1, static_cast<char>('1' + rng() % 9));
  s += '.';
  for (int64_t i = 1; i < d; ++i) s += static_cast<char>('0' + rng() % 10);
  return s + exponent;
}

// the precision that holds about as many digits: 64n bits ~ d log2 10
int64_t words_for(int64_t d) { return (d * 3322 + 32000) / 64000; }

void BM_atolv(benchmark::State &state) {
  const int64_t d = state.range(0), n = words_for(d);
  const std::string text = literal(d, "e-37");
  std::vector<uint64_t> x(static_cast<size_t>(n + 1));
  for (auto _ : state) {
    morvel_float_atolv(text.c_str(), x.data(), n);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetLabel("n=" + std::to_string(n));
}

void BM_mpfr_strtofr(benchmark::State &state) {
  const int64_t d = state.range(0), n = words_for(d);
  const std::string text = literal(d, "e-37");
  mpfr_t r;
  mpfr_init2(r, static_cast<mpfr_prec_t>(64 * n + 1));
  for (auto _ : state) {
    mpfr_strtofr(r, text.c_str(), nullptr, 10, MPFR_RNDN);
    benchmark::DoNotOptimize(r);
  }
  mpfr_clear(r);
  state.SetLabel("n=" + std::to_string(n));
}

BENCHMARK(BM_atolv)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mpfr_strtofr)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
