// The matrix product of two 20 x 20 matrices: the morvel_mex_mtimes gateway
// (its plug-in called through our MEX host), the same triple loop of
// morvel_float_mul and morvel_float_add calls made directly, and the same loop
// in MPFR (mpfr_mul, mpfr_add, truncating, 64w+1 bits).
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/gateway_timing.h"
#include "lumval.h"

namespace {

using namespace lumval_bench;

constexpr size_t kSize = 20;  // m = k = p

// kSize * kSize numbers of precision w, of magnitude 1/2 to 4 and either sign.
std::vector<uint64_t> matrix(int64_t w, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> a(kSize * kSize * (w + 1));
  for (size_t i = 0; i < kSize * kSize; ++i) {
    uint64_t *x = a.data() + i * (w + 1);
    x[0] = (0x3FFFFFFFFFFFFFFEull + rng() % 4) | (rng() & 0x8000000000000000ull);
    for (int64_t j = 1; j <= w; ++j) x[j] = rng();
  }
  return a;
}

// C = A B as the gateway forms it: A row-major, B and C column-major.
void triple_loop(uint64_t *c, const uint64_t *a, const uint64_t *b, uint64_t *work, int64_t w) {
  const size_t stride = static_cast<size_t>(w) + 1;
  std::fill(c, c + kSize * kSize * stride, 0);
  for (size_t i = 0; i < kSize; ++i)
    for (size_t j = 0; j < kSize; ++j) {
      uint64_t *cij = c + (j * kSize + i) * stride;
      for (size_t l = 0; l < kSize; ++l) {
        morvel_float_mul(work, a + (i * kSize + l) * stride, b + (j * kSize + l) * stride, w);
        morvel_float_add(cij, cij, work, w);
      }
    }
}

void BM_LibraryMtimes(benchmark::State &state) {
  const int64_t w = state.range(0);
  const std::vector<uint64_t> a = matrix(w, 1), b = matrix(w, 2);
  std::vector<uint64_t> c(a.size()), work(w + 1);
  for (auto _ : state) {
    triple_loop(c.data(), a.data(), b.data(), work.data(), w);
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
}

void BM_GatewayMtimes(benchmark::State &state) {
  const Gateway mtimes = load_gateway(state, "morvel_mex_mtimes");
  if (mtimes == nullptr) return;
  const int64_t w = state.range(0);
  const std::vector<uint64_t> a = matrix(w, 1), b = matrix(w, 2);
  const double size = kSize;
  mxArray *const args[8] = {mxhost_create(mxhost_uint64, 1, a.size()),
                            words(a.data(), a.size()),
                            words(b.data(), b.size()),
                            mxCreateDoubleScalar(size),
                            mxCreateDoubleScalar(size),
                            mxCreateDoubleScalar(size),
                            mxCreateDoubleScalar(static_cast<double>(w)),
                            mxhost_create(mxhost_uint64, 1, w + 1)};
  time_gateway(state, mtimes, args);
  // The gateway's product is the library loop's, word for word.
  std::vector<uint64_t> c(a.size()), work(w + 1);
  triple_loop(c.data(), a.data(), b.data(), work.data(), w);
  if (std::memcmp(mxGetData(args[0]), c.data(), c.size() * 8) != 0) state.SkipWithError("results differ");
  for (mxArray *arg : args) mxDestroyArray(arg);
}

void BM_MpfrMtimes(benchmark::State &state) {
  const int64_t w = state.range(0);
  const mpfr_prec_t bits = 64 * w + 1;
  // Full random mantissas of the same magnitudes as the lumval matrices.
  std::mt19937_64 rng(3);
  gmp_randstate_t random;
  gmp_randinit_default(random);
  std::vector<mpfr_t> a(kSize * kSize), b(kSize * kSize), c(kSize * kSize);
  for (auto *m : {&a, &b, &c})
    for (mpfr_t &x : *m) {
      mpfr_init2(x, bits);
      mpfr_urandomb(x, random);
      mpfr_add_d(x, x, 1.0, MPFR_RNDZ);
      mpfr_mul_2si(x, x, static_cast<long>(rng() % 4) - 1, MPFR_RNDZ);
      if (rng() & 1) mpfr_neg(x, x, MPFR_RNDZ);
    }
  gmp_randclear(random);
  mpfr_t work;
  mpfr_init2(work, bits);
  for (auto _ : state) {
    for (mpfr_t &x : c) mpfr_set_zero(x, 1);
    for (size_t i = 0; i < kSize; ++i)
      for (size_t j = 0; j < kSize; ++j)
        for (size_t l = 0; l < kSize; ++l) {
          mpfr_mul(work, a[i * kSize + l], b[j * kSize + l], MPFR_RNDZ);
          mpfr_add(c[j * kSize + i], c[j * kSize + i], work, MPFR_RNDZ);
        }
    benchmark::ClobberMemory();
  }
  mpfr_clear(work);
  for (auto *m : {&a, &b, &c})
    for (mpfr_t &x : *m) mpfr_clear(x);
}

BENCHMARK(BM_LibraryMtimes)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GatewayMtimes)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MpfrMtimes)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
