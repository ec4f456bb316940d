// Fixed-point array primitives beside GMP's mpn layer at the same word counts.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lumval.h"

namespace {

// Word counts from 2 to 1022, with the neighbouring sizes 719 and 720 measured side by side; each
// one becomes range(0) of every benchmark below.
const std::vector<int64_t> kSizes = {2, 4, 8, 16, 32, 64, 128, 256, 512, 719, 720, 1022};
// One divisor word shared by BM_array_idiv and BM_mpn_divrem_1, so both divide the same words by
// the same value.
constexpr uint64_t kSmallDivisor = 13;

// The Mersenne Twister is reseeded on each call, so a given seed always yields the same words: the
// morvel and mpn benchmarks that use seeds 1, 2 and 3 see identical operands.
std::vector<uint64_t> random_words(int64_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> w(static_cast<size_t>(n));
  for (auto &x : w) x = rng();
  return w;
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : kSizes) b->Arg(n);
}

// Only c is written, so every iteration repeats the same inputs; DoNotOptimize keeps the returned
// word live and ClobberMemory keeps the stores to c from being dropped.
void BM_array_add(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), b = random_words(n, 2), c = random_words(n, 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_array_add(c.data(), a.data(), b.data(), n));
    benchmark::ClobberMemory();
  }
}
void BM_mpn_add_n(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), b = random_words(n, 2), c = random_words(n, 3);
  for (auto _ : st) {
    // The casts rely on mp_limb_t being 64 bits wide; mpn_add_n returns the carry out of the top
    // limb.
    benchmark::DoNotOptimize(mpn_add_n(reinterpret_cast<mp_limb_t *>(c.data()), reinterpret_cast<mp_limb_t *>(a.data()),
                                       reinterpret_cast<mp_limb_t *>(b.data()), n));
    benchmark::ClobberMemory();
  }
}
void BM_array_sub(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), b = random_words(n, 2), c = random_words(n, 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_array_sub(c.data(), a.data(), b.data(), n));
    benchmark::ClobberMemory();
  }
}
void BM_mpn_sub_n(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), b = random_words(n, 2), c = random_words(n, 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpn_sub_n(reinterpret_cast<mp_limb_t *>(c.data()), reinterpret_cast<mp_limb_t *>(a.data()),
                                       reinterpret_cast<mp_limb_t *>(b.data()), n));
    benchmark::ClobberMemory();
  }
}
void BM_array_imul(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), c = random_words(n, 3);
  // The same multiplier word is passed to mpn_mul_1 below, so both kernels do identical work.
  const uint64_t m = 0x9E3779B97F4A7C15ull;
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_array_imul(c.data(), a.data(), m, n));
    benchmark::ClobberMemory();
  }
}
void BM_mpn_mul_1(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), c = random_words(n, 3);
  const uint64_t m = 0x9E3779B97F4A7C15ull;
  for (auto _ : st) {
    benchmark::DoNotOptimize(
        mpn_mul_1(reinterpret_cast<mp_limb_t *>(c.data()), reinterpret_cast<mp_limb_t *>(a.data()), n, m));
    benchmark::ClobberMemory();
  }
}
void BM_array_idiv(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), q = random_words(n, 3);
  for (auto _ : st) {
    // Reset on each iteration because morvel_array_idiv writes through this pointer; the value is
    // not read afterwards.
    int64_t first_nonzero = 0;
    benchmark::DoNotOptimize(morvel_array_idiv(q.data(), a.data(), kSmallDivisor, n, &first_nonzero));
    benchmark::ClobberMemory();
  }
}
void BM_mpn_divrem_1(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_words(n, 1), q = random_words(n, 3);
  for (auto _ : st) {
    // A qxn of 0 asks for no fraction limbs, so q receives exactly n quotient limbs and the call
    // returns the remainder.
    benchmark::DoNotOptimize(mpn_divrem_1(reinterpret_cast<mp_limb_t *>(q.data()), 0,
                                          reinterpret_cast<mp_limb_t *>(a.data()), n, kSmallDivisor));
    benchmark::ClobberMemory();
  }
}

// Each morvel kernel is registered just before its mpn counterpart, so paired results appear next
// to each other.
BENCHMARK(BM_array_add)->Apply(sizes);
BENCHMARK(BM_mpn_add_n)->Apply(sizes);
BENCHMARK(BM_array_sub)->Apply(sizes);
BENCHMARK(BM_mpn_sub_n)->Apply(sizes);
BENCHMARK(BM_array_imul)->Apply(sizes);
BENCHMARK(BM_mpn_mul_1)->Apply(sizes);
BENCHMARK(BM_array_idiv)->Apply(sizes);
BENCHMARK(BM_mpn_divrem_1)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
