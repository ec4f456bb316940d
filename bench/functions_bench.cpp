// The elementary functions beside MPFR at the same precision (64n+1 bits),
// and beside the bound their fixed series set: K Horner steps of one array
// division by a word and one array product at n+2 words (K the term count of
// the argument's reduced value), and for the square root its 3 passes + 1
// array products at n+1 words.
//
//   taskset -c 2 build/bench/functions_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "lumval.h"

namespace {

using Words = std::vector<uint64_t>;
constexpr uint64_t kBias = 0x3FFFFFFFFFFFFFFFull;

const std::vector<int64_t> kSizes = {2, 4, 8, 16, 64, 256, 719, 1022};

// A random number in [2^e, 2^(e+1)).
Words number(int64_t n, int64_t e, unsigned seed) {
  std::mt19937_64 rng(seed);
  Words w(static_cast<size_t>(n + 1));
  w[0] = kBias + static_cast<uint64_t>(e);
  for (int64_t i = 1; i <= n; ++i) w[i] = rng();
  return w;
}

// The same value in MPFR at 64n+1 bits.
struct Mp {
  mpfr_t v;
  Mp(const Words &x, int64_t n) {
    mpfr_init2(v, 64 * n + 1);
    mpz_t z;
    mpz_init(z);
    Words be(x.begin(), x.end());
    be[0] = 1;
    mpz_import(z, be.size(), 1, sizeof(uint64_t), 0, 0, be.data());
    mpfr_set_z_2exp(v, z, static_cast<long>(x[0] - kBias) - 64 * n, MPFR_RNDN);
    mpz_clear(z);
  }
  explicit Mp(int64_t n) { mpfr_init2(v, 64 * n + 1); }
  ~Mp() { mpfr_clear(v); }
};

using Fn = uint64_t (*)(uint64_t *, const uint64_t *, int64_t, uint64_t *);
using MpFn = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

struct Function {
  Fn fn;
  MpFn mp;
  int64_t exponent;  // of the argument
  int reduction;     // 2 (exp) or 3 (sin, cos)
  int64_t (*terms)(int64_t, int64_t);
};

const Function kExp = {morvel_float_exp, mpfr_exp, 0, 2, morvel_taylor_tranc_exp};
const Function kSin = {morvel_float_sin, mpfr_sin, 0, 3, morvel_taylor_tranc_sin};
const Function kCos = {morvel_float_cos, mpfr_cos, 0, 3, morvel_taylor_tranc_cos};

void run_lumval(benchmark::State &st, const Function &f) {
  const int64_t n = st.range(0);
  const Words x = number(n, f.exponent, 1);
  Words r(n + 1), work(4 * n + 8);
  for (auto _ : st) {
    benchmark::DoNotOptimize(f.fn(r.data(), x.data(), n, work.data()));
    benchmark::ClobberMemory();
  }
}

void run_mpfr(benchmark::State &st, const Function &f) {
  const int64_t n = st.range(0);
  Mp x(number(n, f.exponent, 1), n), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(f.mp(r.v, x.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

// K (one squaring more for sine and cosine) Horner steps at n+2 words, K for
// the argument's reduced value.
void run_bound(benchmark::State &st, const Function &f) {
  const int64_t n = st.range(0), w = n + 2;
  Words x = number(n, f.exponent, 1), y(w);
  x.push_back(0);
  int64_t k = 0;
  morvel_add_reduction(x.data(), f.reduction, y.data(), n + 1, &k);
  const int64_t K = f.terms(n + 1, static_cast<int64_t>((y[0] << 1 >> 1) - kBias));
  Words p = number(w - 1, 0, 2), t = number(w - 1, -1, 3);
  p[0] = 1;
  t[0] = 0;
  for (auto _ : st) {
    if (f.reduction == 3) morvel_array_mul(t.data(), t.data(), t.data(), w);
    for (int64_t i = K; i >= 1; --i) {
      int64_t fnz = 0;
      morvel_array_idiv(p.data(), p.data(), static_cast<uint64_t>(i), w, &fnz);
      morvel_array_mul(p.data(), p.data(), t.data(), w);
      p[0] = 1;
    }
    benchmark::ClobberMemory();
  }
  st.counters["K"] = static_cast<double>(K);
}

void BM_exp(benchmark::State &st) { run_lumval(st, kExp); }
void BM_mpfr_exp(benchmark::State &st) { run_mpfr(st, kExp); }
void BM_exp_bound(benchmark::State &st) { run_bound(st, kExp); }
void BM_sin(benchmark::State &st) { run_lumval(st, kSin); }
void BM_mpfr_sin(benchmark::State &st) { run_mpfr(st, kSin); }
void BM_sin_bound(benchmark::State &st) { run_bound(st, kSin); }
void BM_cos(benchmark::State &st) { run_lumval(st, kCos); }
void BM_mpfr_cos(benchmark::State &st) { run_mpfr(st, kCos); }
void BM_cos_bound(benchmark::State &st) { run_bound(st, kCos); }

void BM_sqrt(benchmark::State &st) {
  const int64_t n = st.range(0);
  const Words x = number(n, 3, 1);
  Words r(n + 1), work(4 * n + 8);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_sqrt(r.data(), x.data(), n, work.data()));
    benchmark::ClobberMemory();
  }
}
void BM_mpfr_sqrt(benchmark::State &st) {
  const int64_t n = st.range(0);
  Mp x(number(n, 3, 1), n), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_sqrt(r.v, x.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}
// 3 products per Newton pass and one more, at n+1 words.
void BM_sqrt_bound(benchmark::State &st) {
  const int64_t n = st.range(0), w = n + 1;
  int64_t products = 1;
  for (int64_t b = 50; b < 64 * w; b *= 2) products += 3;
  Words a = number(w - 1, 0, 2), c = number(w - 1, 0, 3);
  a[0] = 1;
  c[0] = 0;
  for (auto _ : st) {
    for (int64_t i = 0; i < products; ++i) morvel_array_mul(c.data(), a.data(), c.data(), w);
    benchmark::ClobberMemory();
  }
  st.counters["products"] = static_cast<double>(products);
}

void BM_fmod(benchmark::State &st) {
  const int64_t n = st.range(0);
  const Words x = number(n, 40, 1), y = number(n, 0, 2);
  Words r(n + 1), work(n + 1);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_fmod(r.data(), x.data(), y.data(), n, work.data()));
    benchmark::ClobberMemory();
  }
}
void BM_mpfr_fmod(benchmark::State &st) {
  const int64_t n = st.range(0);
  Mp x(number(n, 40, 1), n), y(number(n, 0, 2), n), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_fmod(r.v, x.v, y.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

}  // namespace

// Registered size by size, each function beside its peers, so that the
// ratios come from the same stretch of time on a shared machine.
int main(int argc, char **argv) {
  using Bench = void (*)(benchmark::State &);
  const std::pair<const char *, Bench> kRows[] = {
      {"exp", BM_exp},   {"mpfr_exp", BM_mpfr_exp},   {"exp_bound", BM_exp_bound},
      {"sin", BM_sin},   {"mpfr_sin", BM_mpfr_sin},   {"sin_bound", BM_sin_bound},
      {"cos", BM_cos},   {"mpfr_cos", BM_mpfr_cos},   {"cos_bound", BM_cos_bound},
      {"sqrt", BM_sqrt}, {"mpfr_sqrt", BM_mpfr_sqrt}, {"sqrt_bound", BM_sqrt_bound},
      {"fmod", BM_fmod}, {"mpfr_fmod", BM_mpfr_fmod}};
  for (int64_t n : kSizes) {
    for (const auto &[name, fn] : kRows) benchmark::RegisterBenchmark(name, fn)->Arg(n);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
