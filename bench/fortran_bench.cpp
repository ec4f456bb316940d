// The cost of the Fortran entries: morvel_float_add through its f77 and f90
// entries beside the native call at n = 2 (the entries add only their loads
// and a jump), and the Fortran formatter beside the digit array and
// scientific text it is built on, for 20, 100 and 1000 significant digits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lumval.h"

extern "C" uint64_t morvel_float_add_f77_(uint64_t *c, const uint64_t *a, const uint64_t *b, const int64_t *n);
extern "C" uint64_t morvel_float_add_f90_(uint64_t *const *c, const uint64_t *const *a, const uint64_t *const *b,
                                          const int64_t *n);
extern "C" void morvel_float_fortran_format_f77_(char *out, const char *instruction, const uint64_t *x,
                                                 const int64_t *n, const int64_t *len);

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

// the precision that holds about as many digits: 64n bits ~ d log2 10
int64_t words_for(int64_t d) { return (d * 3322 + 32000) / 64000; }

std::vector<uint64_t> sample(int64_t n) {
  std::mt19937_64 rng(static_cast<uint64_t>(n));
  std::vector<uint64_t> x(static_cast<size_t>(n + 1));
  x[0] = kBias + 40;  // about 1.1e12
  for (int64_t i = 1; i <= n; ++i) x[static_cast<size_t>(i)] = rng();
  return x;
}

// d significant digits: d-1 decimal places, in a field of d+10 columns
void BM_fortran_format(benchmark::State &state) {
  const int64_t d = state.range(0), n = words_for(d), len = d + 16;
  const std::vector<uint64_t> x = sample(n);
  const std::string instruction = "E" + std::to_string(d + 10) + "." + std::to_string(d - 1);
  std::string out(static_cast<size_t>(len), ' ');
  for (auto _ : state) {
    morvel_float_fortran_format_f77_(out.data(), instruction.c_str(), x.data(), &n, &len);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("n=" + std::to_string(n));
}

void BM_convert_pow_scientific(benchmark::State &state) {
  const int64_t d = state.range(0), n = words_for(d);
  const std::vector<uint64_t> x = sample(n);
  std::vector<uint64_t> digits(static_cast<size_t>(n + 2));
  std::string text(static_cast<size_t>(d + 32), '\0');
  const uint64_t control = static_cast<uint64_t>(n + 2) | (static_cast<uint64_t>(d - 1) << 16);
  for (auto _ : state) {
    int64_t e10 = 0;
    morvel_convert_pow(x.data(), &e10, digits.data(), n);
    morvel_scientific_format(control, digits.data(), e10, text.data());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel("n=" + std::to_string(n));
}

}  // namespace

BENCHMARK(BM_add_native)->Arg(2);
BENCHMARK(BM_add_f77)->Arg(2);
BENCHMARK(BM_add_f90)->Arg(2);
BENCHMARK(BM_fortran_format)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_convert_pow_scientific)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
