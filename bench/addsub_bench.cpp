// Addition, subtraction, comparison and rounding to nearest beside MPFR at the
// same precision (64n+1 bits, which holds every number of n mantissa words
// exactly). Operands come from a pool of random pairs whose exponents differ
// by 0 to 63 bits, with random signs, so that the branches see a realistic mix
// of alignments, carries and cancellations.
//
// MPFR's nearest equivalent of rounding a truncated result with its guard
// word is mpfr_set from a value of 64n+65 bits (the result and its guard
// word) into one of 64n+1 bits, rounding to nearest.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lumval.h"

namespace {

constexpr uint64_t kBias = 0x3FFFFFFFFFFFFFFFull;
constexpr uint64_t kSign = 0x8000000000000000ull;
constexpr int kPool = 256;  // a power of two

mpfr_prec_t bits(int64_t n) { return static_cast<mpfr_prec_t>(64 * n + 1); }

// x (finite, nonzero) into r exactly; `extra` more words below word n.
void to_mpfr(mpfr_ptr r, const uint64_t *x, int64_t n, const uint64_t *extra = nullptr, int64_t extra_n = 0) {
  std::vector<uint64_t> be(static_cast<size_t>(n + 1 + extra_n));
  be[0] = 1;
  for (int64_t i = 1; i <= n; ++i) be[static_cast<size_t>(i)] = x[i];
  for (int64_t i = 0; i < extra_n; ++i) be[static_cast<size_t>(n + 1 + i)] = extra[i];
  mpz_t z;
  mpz_init(z);
  mpz_import(z, be.size(), 1, sizeof(uint64_t), 0, 0, be.data());
  if (x[0] & kSign) mpz_neg(z, z);
  const long e = static_cast<long>(static_cast<int64_t>(x[0] & ~kSign) - static_cast<int64_t>(kBias));
  mpfr_set_z_2exp(r, z, e - 64 * (n + extra_n), MPFR_RNDN);
  mpz_clear(z);
}

struct Pool {
  int64_t n;
  std::vector<uint64_t> a, b, c;  // kPool numbers of n+1 words each
  std::vector<uint64_t> g;        // a guard word per c, for the rounding
  std::vector<mpfr_t> ma, mb, mwide;
  mpfr_t mc;

  explicit Pool(int64_t n_) : n(n_), ma(kPool), mb(kPool), mwide(kPool) {
    const size_t w = static_cast<size_t>(n + 1);
    a.resize(w * kPool);
    b.resize(w * kPool);
    c.resize(w * kPool);
    g.resize(kPool);
    std::mt19937_64 rng(static_cast<uint64_t>(n) * 7919);
    mpfr_init2(mc, bits(n));
    for (int i = 0; i < kPool; ++i) {
      uint64_t *x = &a[w * i], *y = &b[w * i];
      const uint64_t e = kBias + rng() % 16;
      x[0] = e | ((rng() & 1) ? kSign : 0);
      y[0] = (e - rng() % 64) | ((rng() & 1) ? kSign : 0);
      for (int64_t k = 1; k <= n; ++k) {
        x[k] = rng();
        y[k] = rng();
      }
      if (i % 8 == 0) y[0] = (y[0] & kSign) | (x[0] & ~kSign);  // equal exponents now and then
      mpfr_init2(ma[i], bits(n));
      mpfr_init2(mb[i], bits(n));
      mpfr_init2(mwide[i], bits(n) + 64);
      to_mpfr(ma[i], x, n);
      to_mpfr(mb[i], y, n);
      g[i] = morvel_float_add(&c[w * i], x, y, n);
      to_mpfr(mwide[i], &c[w * i], n, &g[i], 1);
    }
  }
  ~Pool() {
    for (int i = 0; i < kPool; ++i) {
      mpfr_clear(ma[i]);
      mpfr_clear(mb[i]);
      mpfr_clear(mwide[i]);
    }
    mpfr_clear(mc);
  }
  const uint64_t *pa(int i) const { return &a[static_cast<size_t>(n + 1) * i]; }
  const uint64_t *pb(int i) const { return &b[static_cast<size_t>(n + 1) * i]; }
  uint64_t *pc(int i) { return &c[static_cast<size_t>(n + 1) * i]; }
};

template <bool kSub>
void BM_lumval_addsub(benchmark::State &state) {
  Pool p(state.range(0));
  std::vector<uint64_t> out(static_cast<size_t>(p.n + 1));
  int i = 0;
  for (auto _ : state) {
    const uint64_t g = kSub ? morvel_float_sub(out.data(), p.pa(i), p.pb(i), p.n)
                            : morvel_float_add(out.data(), p.pa(i), p.pb(i), p.n);
    benchmark::DoNotOptimize(g);
    benchmark::ClobberMemory();
    i = (i + 1) & (kPool - 1);
  }
}

template <bool kSub>
void BM_mpfr_addsub(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    const int t = kSub ? mpfr_sub(p.mc, p.ma[i], p.mb[i], MPFR_RNDN) : mpfr_add(p.mc, p.ma[i], p.mb[i], MPFR_RNDN);
    benchmark::DoNotOptimize(t);
    benchmark::ClobberMemory();
    i = (i + 1) & (kPool - 1);
  }
}

// The addition followed by rounding to nearest, as the scalar gateways do it.
void BM_lumval_add_round_near(benchmark::State &state) {
  Pool p(state.range(0));
  std::vector<uint64_t> out(static_cast<size_t>(p.n + 1));
  int i = 0;
  for (auto _ : state) {
    const uint64_t g = morvel_float_add(out.data(), p.pa(i), p.pb(i), p.n);
    morvel_float_round_near(out.data(), g, p.n);
    benchmark::ClobberMemory();
    i = (i + 1) & (kPool - 1);
  }
}

void BM_lumval_lt(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvel_float_lt(p.pa(i), p.pb(i), p.n));
    i = (i + 1) & (kPool - 1);
  }
}

void BM_mpfr_cmp(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mpfr_cmp(p.ma[i], p.mb[i]));
    i = (i + 1) & (kPool - 1);
  }
}

void BM_lumval_round_near(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    morvel_float_round_near(p.pc(i), p.g[i], p.n);
    benchmark::ClobberMemory();
    i = (i + 1) & (kPool - 1);
  }
}

void BM_mpfr_round_near(benchmark::State &state) {
  Pool p(state.range(0));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mpfr_set(p.mc, p.mwide[i], MPFR_RNDN));
    benchmark::ClobberMemory();
    i = (i + 1) & (kPool - 1);
  }
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : {2, 4, 8, 16, 64, 256, 1022}) b->Arg(n);
}

BENCHMARK(BM_lumval_addsub<false>)->Name("lumval_add")->Apply(sizes);
BENCHMARK(BM_mpfr_addsub<false>)->Name("mpfr_add")->Apply(sizes);
BENCHMARK(BM_lumval_addsub<true>)->Name("lumval_sub")->Apply(sizes);
BENCHMARK(BM_mpfr_addsub<true>)->Name("mpfr_sub")->Apply(sizes);
BENCHMARK(BM_lumval_add_round_near)->Name("lumval_add_round_near")->Apply(sizes);
BENCHMARK(BM_lumval_lt)->Name("lumval_lt")->Apply(sizes);
BENCHMARK(BM_mpfr_cmp)->Name("mpfr_cmp")->Apply(sizes);
BENCHMARK(BM_lumval_round_near)->Name("lumval_round_near")->Apply(sizes);
BENCHMARK(BM_mpfr_round_near)->Name("mpfr_round_near")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
