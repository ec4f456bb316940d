// The cost of the Fortran entries: morvel_float_add through its f77 and f90
// entries beside the native call at n = 2 (the entries add only their loads
// and a jump). The Fortran formatter is timed in format_bench, beside the
// digit array and scientific text it is built on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lumval.h"

extern "C" uint64_t morvel_float_add_f77_(uint64_t *c, const uint64_t *a, const uint64_t *b, const int64_t *n);
extern "C" uint64_t morvel_float_add_f90_(uint64_t *const *c, const uint64_t *const *a, const uint64_t *const *b,
                                          const int64_t *n);

namespace {

constexpr uint64_t kBias = 0x3FFFFFFFFFFFFFFFull;
constexpr int kPool = 256;  // a power of two

// kPool pairs of numbers of n+1 words with exponents 0 to 15 apart and random
// signs, their results, and a cell for each.
struct Pool {
  int64_t n;
  std::vector<uint64_t> a, b, c;
  std::vector<uint64_t *> ca, cb, cc;

  explicit Pool(int64_t n_) : n(n_) {
    const size_t w = static_cast<size_t>(n + 1);
    a.resize(w * kPool);
    b.resize(w * kPool);
    c.resize(w * kPool);
    std::mt19937_64 rng(42);
    for (size_t i = 0; i < w * kPool; ++i) a[i] = rng(), b[i] = rng();
    for (int i = 0; i < kPool; ++i) {
      a[w * i] = kBias + rng() % 16 + (rng() << 63);
      b[w * i] = kBias + rng() % 16 + (rng() << 63);
      ca.push_back(&a[w * i]);
      cb.push_back(&b[w * i]);
      cc.push_back(&c[w * i]);
    }
  }
};

void BM_add_native(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvel_float_add(p.cc[i], p.ca[i], p.cb[i], p.n));
    i = (i + 1) & (kPool - 1);
  }
}

void BM_add_f77(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvel_float_add_f77_(p.cc[i], p.ca[i], p.cb[i], &p.n));
    i = (i + 1) & (kPool - 1);
  }
}

void BM_add_f90(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvel_float_add_f90_(&p.cc[i], &p.ca[i], &p.cb[i], &p.n));
    i = (i + 1) & (kPool - 1);
  }
}

}  // namespace

BENCHMARK(BM_add_native)->Arg(2);
BENCHMARK(BM_add_f77)->Arg(2);
BENCHMARK(BM_add_f90)->Arg(2);

BENCHMARK_MAIN();
