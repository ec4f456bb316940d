// The linear-algebra gateways in our MEX host: inverse and LU of 50 x 50
// matrices beside the same elimination in MPFR (64w+1 bits, truncating), the
// inverse's gateway beside the same elimination in direct library calls, and
// QR and SVD of 20 x 20 and 50 x 20 matrices. Each timed call starts from the same
// input: the gateways work in place, so the input is copied in first (in
// every variant alike).
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/gateway_timing.h"
#include "lumval.h"

namespace {

using namespace lumval_bench;
using Words = std::vector<uint64_t>;
// A host array.
using Arg = mxArray;

// rows x cols numbers in [-1, 1] with full random mantissas, `boost` added to
// the diagonal (diagonally dominant, well conditioned).
Words matrix(int64_t rows, int64_t cols, int64_t w, double boost, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Words a(rows * cols * (w + 1)), b(w + 1);
  morvel_float_dtolv(boost, b.data(), w);
  for (int64_t i = 0; i < rows; ++i)
    for (int64_t j = 0; j < cols; ++j) {
      uint64_t *x = a.data() + (i * cols + j) * (w + 1);
      x[0] = (0x3FFFFFFFFFFFFFFEull - rng() % 4) | (rng() & 0x8000000000000000ull);
      for (int64_t k = 1; k <= w; ++k) x[k] = rng();
      if (i == j && boost != 0) morvel_float_add(x, x, b.data(), w);
    }
  return a;
}

// [A 0]: the n x 2n augmented matrix of the inverse.
Words augmented(const Words &a, int64_t n, int64_t w) {
  const int64_t s = w + 1;
  Words m(2 * n * n * s);
  for (int64_t i = 0; i < n; ++i) std::copy_n(a.data() + i * n * s, n * s, m.data() + 2 * i * n * s);
  return m;
}

// mpfr_t values of the numbers of a run, at 64w+1 bits (exact).
struct MpfrRun {
  std::vector<mpfr_t> v;
  MpfrRun(const Words &run, int64_t count, int64_t w) : v(count) {
    for (int64_t k = 0; k < count; ++k) {
      const uint64_t *x = run.data() + k * (w + 1);
      mpfr_init2(v[k], 64 * w + 1);
      mpz_t z;
      mpz_init(z);
      mpz_import(z, w, 1, 8, 0, 0, x + 1);  // the mantissa words, most significant first
      mpz_setbit(z, 64 * w);
      mpfr_set_z_2exp(v[k], z, static_cast<long>((x[0] & 0x7FFFFFFFFFFFFFFFull) - 0x3FFFFFFFFFFFFFFFull) - 64 * w,
                      MPFR_RNDZ);
      if (x[0] >> 63) mpfr_neg(v[k], v[k], MPFR_RNDZ);
      mpz_clear(z);
    }
  }
  ~MpfrRun() {
    for (mpfr_t &x : v) mpfr_clear(x);
  }
};

constexpr int64_t kN = 50;

Arg *scalar(int64_t v) { return mxCreateDoubleScalar(static_cast<double>(v)); }
Arg *zeros(int64_t words) { return mxhost_create(mxhost_uint64, 1, static_cast<size_t>(words)); }

// Times a gateway that works in place: each call starts from `input`,
// copied into the first argument. The arguments are released afterwards.
template <size_t count>
void time_in_place(benchmark::State &state, Gateway g, const Words &input, Arg *const (&args)[count]) {
  const Arg *prhs[count];
  for (size_t i = 0; i < count; ++i) prhs[i] = args[i];
  uint64_t *data = static_cast<uint64_t *>(mxGetData(args[0]));
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), data);
    g(0, nullptr, static_cast<int>(count), prhs);
    benchmark::ClobberMemory();
  }
  for (Arg *a : args) mxDestroyArray(a);
}

// ---- inverse ---------------------------------------------------------------------

void BM_GatewayInv(benchmark::State &state) {
  const Gateway inv = load_gateway(state, "morvel_mex_inv");
  if (inv == nullptr) return;
  const int64_t w = state.range(0);
  const Words m = augmented(matrix(kN, kN, w, 2, 1), kN, w);
  time_in_place(state, inv, m, {zeros(m.size()), scalar(kN), scalar(w), zeros(2 * (w + 1))});
}

// The inverse's elimination in direct library calls, as the gateway makes
// them: what the gateway adds is its argument checks.
void BM_LibraryInv(benchmark::State &state) {
  const int64_t w = state.range(0), s = w + 1, c = 2 * kN;
  const Words m = augmented(matrix(kN, kN, w, 2, 1), kN, w);
  Words x(m.size()), work(2 * s);
  uint64_t *w0 = work.data(), *w1 = work.data() + s;
  auto at = [&](int64_t i, int64_t j) { return x.data() + (i * c + j) * s; };
  auto magnitude = [&](uint64_t *to, const uint64_t *from) {
    std::copy_n(from, s, to);
    to[0] &= ~0x8000000000000000ull;
  };
  for (auto _ : state) {
    std::copy(m.begin(), m.end(), x.begin());
    for (int64_t i = 0; i < kN; ++i)
      for (int64_t j = 0; j < kN; ++j) {
        std::fill_n(at(i, kN + j), s, 0);
        if (i == j) at(i, kN + j)[0] = 0x3FFFFFFFFFFFFFFFull;
      }
    for (int64_t i = 0; i + 1 < kN; ++i) {
      magnitude(w0, at(i, i));
      int64_t p = i;
      for (int64_t j = i + 1; j < kN; ++j) {
        magnitude(w1, at(j, i));
        if (morvel_float_lt(w0, w1, w) == 1) {
          std::copy_n(w1, s, w0);
          p = j;
        }
      }
      if (p != i)
        for (int64_t k = i; k < c; ++k) {
          std::copy_n(at(i, k), s, w0);
          std::copy_n(at(p, k), s, at(i, k));
          std::copy_n(w0, s, at(p, k));
        }
      for (int64_t k = i + 1; k < kN; ++k) {
        morvel_float_div(w0, at(k, i), at(i, i), w);
        for (int64_t l = i + 1; l < c; ++l) {
          morvel_float_mul(w1, w0, at(i, l), w);
          morvel_float_sub(at(k, l), at(k, l), w1, w);
        }
        std::fill_n(at(k, i), s, 0);
      }
    }
    for (int64_t row = kN - 1; row >= 0; --row)
      for (int64_t j = kN; j < c; ++j) {
        for (int64_t k = row + 1; k < kN; ++k) {
          morvel_float_mul(w0, at(row, k), at(k, j), w);
          morvel_float_sub(at(row, j), at(row, j), w0, w);
        }
        morvel_float_div(at(row, j), at(row, j), at(row, row), w);
      }
    benchmark::ClobberMemory();
  }
}

// The same elimination in MPFR: pivot search by magnitude, true quotients as
// multipliers, back substitution.
void BM_MpfrInv(benchmark::State &state) {
  const int64_t w = state.range(0), c = 2 * kN;
  const Words m = augmented(matrix(kN, kN, w, 2, 1), kN, w);
  const MpfrRun input(m, kN * c, w);
  MpfrRun M(m, kN * c, w);
  mpfr_t q, t;
  mpfr_inits2(64 * w + 1, q, t, static_cast<mpfr_ptr>(nullptr));
  auto at = [&](int64_t i, int64_t j) { return M.v[i * c + j]; };
  for (auto _ : state) {
    for (int64_t k = 0; k < kN * c; ++k) mpfr_set(M.v[k], input.v[k], MPFR_RNDZ);
    for (int64_t i = 0; i < kN; ++i)
      for (int64_t j = 0; j < kN; ++j) mpfr_set_ui(at(i, kN + j), i == j, MPFR_RNDZ);
    for (int64_t i = 0; i + 1 < kN; ++i) {
      int64_t p = i;
      for (int64_t j = i + 1; j < kN; ++j)
        if (mpfr_cmpabs(at(j, i), at(p, i)) > 0) p = j;
      if (p != i)
        for (int64_t k = i; k < c; ++k) mpfr_swap(at(i, k), at(p, k));
      for (int64_t k = i + 1; k < kN; ++k) {
        mpfr_div(q, at(k, i), at(i, i), MPFR_RNDZ);
        for (int64_t l = i + 1; l < c; ++l) {
          mpfr_mul(t, q, at(i, l), MPFR_RNDZ);
          mpfr_sub(at(k, l), at(k, l), t, MPFR_RNDZ);
        }
        mpfr_set_zero(at(k, i), 1);
      }
    }
    for (int64_t row = kN - 1; row >= 0; --row)
      for (int64_t j = kN; j < c; ++j) {
        for (int64_t k = row + 1; k < kN; ++k) {
          mpfr_mul(t, at(row, k), at(k, j), MPFR_RNDZ);
          mpfr_sub(at(row, j), at(row, j), t, MPFR_RNDZ);
        }
        mpfr_div(at(row, j), at(row, j), at(row, row), MPFR_RNDZ);
      }
    benchmark::ClobberMemory();
  }
  mpfr_clears(q, t, static_cast<mpfr_ptr>(nullptr));
}

// ---- LU ---------------------------------------------------------------------------

void BM_GatewayLu(benchmark::State &state) {
  const Gateway lu = load_gateway(state, "morvel_mex_lu");
  if (lu == nullptr) return;
  const int64_t w = state.range(0);
  const Words a = matrix(kN, kN, w, 0, 2);
  time_in_place(state, lu, a,
                {zeros(a.size()), scalar(kN), scalar(kN), zeros(kN), scalar(w), zeros((kN + 2) * (w + 1))});
}

// The same left-looking factorisation in MPFR: each column brought up to
// date by dot products, its pivot chosen, its multipliers formed with the
// reciprocal of the pivot.
void BM_MpfrLu(benchmark::State &state) {
  const int64_t w = state.range(0);
  const Words a = matrix(kN, kN, w, 0, 2);
  const MpfrRun input(a, kN * kN, w);
  MpfrRun A(a, kN * kN, w);
  mpfr_t acc, t, r;
  mpfr_inits2(64 * w + 1, acc, t, r, static_cast<mpfr_ptr>(nullptr));
  std::vector<int64_t> piv(kN);
  auto at = [&](int64_t i, int64_t j) { return A.v[i * kN + j]; };
  for (auto _ : state) {
    for (int64_t k = 0; k < kN * kN; ++k) mpfr_set(A.v[k], input.v[k], MPFR_RNDZ);
    for (int64_t i = 0; i < kN; ++i) piv[i] = i;
    for (int64_t j = 0; j < kN; ++j) {
      for (int64_t i = 0; i < kN; ++i) {
        mpfr_set_zero(acc, 1);
        for (int64_t k = 0; k < std::min(i, j); ++k) {
          mpfr_mul(t, at(i, k), at(k, j), MPFR_RNDZ);
          mpfr_add(acc, acc, t, MPFR_RNDZ);
        }
        mpfr_sub(at(i, j), at(i, j), acc, MPFR_RNDZ);
      }
      int64_t p = j;
      for (int64_t i = j + 1; i < kN; ++i)
        if (mpfr_cmpabs(at(i, j), at(p, j)) > 0) p = i;
      if (p != j) {
        for (int64_t k = 0; k < kN; ++k) mpfr_swap(at(p, k), at(j, k));
        std::swap(piv[p], piv[j]);
      }
      mpfr_ui_div(r, 1, at(j, j), MPFR_RNDZ);
      for (int64_t i = j + 1; i < kN; ++i) mpfr_mul(at(i, j), at(i, j), r, MPFR_RNDZ);
    }
    benchmark::ClobberMemory();
  }
  mpfr_clears(acc, t, r, static_cast<mpfr_ptr>(nullptr));
}

// ---- QR and SVD -----------------------------------------------------------------------

// args: rows, columns, w.
void BM_GatewayQr(benchmark::State &state) {
  const Gateway qr = load_gateway(state, "morvel_mex_qr");
  if (qr == nullptr) return;
  const int64_t m = state.range(0), n = state.range(1), w = state.range(2);
  const Words a = matrix(m, n, w, 0, 3);
  time_in_place(state, qr, a,
                {zeros(a.size()), scalar(m), scalar(n), scalar(w), zeros(a.size()), zeros(n * n * (w + 1)), scalar(1),
                 scalar(1)});
}

// args: rows, columns, w, want U and V.
void BM_GatewaySvd(benchmark::State &state) {
  const Gateway svd = load_gateway(state, "morvel_mex_svd");
  if (svd == nullptr) return;
  const int64_t m = state.range(0), n = state.range(1), w = state.range(2), mn = std::min(m, n);
  const Words a = matrix(m, n, w, 0, 4);
  time_in_place(
      state, svd, a,
      {zeros(a.size()), scalar(m), scalar(n), scalar(w), zeros(m * mn * (w + 1)), zeros(std::min(m + 1, n) * (w + 1)),
       zeros(n * n * (w + 1)), scalar(state.range(3)), scalar(state.range(3))});
}

// One morvel_mex_hypot at precision w: two products, a sum and a square root.
void BM_Hypot(benchmark::State &state) {
  const int64_t w = state.range(0);
  const Words x = matrix(1, 2, w, 0, 5);
  Words r(w + 1), work(4 * w + 8);
  for (auto _ : state) {
    morvel_float_mul(r.data(), x.data(), x.data(), w);
    morvel_float_mul(work.data(), x.data() + w + 1, x.data() + w + 1, w);
    morvel_float_add(r.data(), r.data(), work.data(), w);
    morvel_float_sqrt(r.data(), r.data(), w, work.data());
    benchmark::DoNotOptimize(r.data());
  }
}

BENCHMARK(BM_GatewayInv)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryInv)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpfrInv)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatewayLu)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpfrLu)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatewayQr)
    ->Args({20, 20, 2})
    ->Args({20, 20, 8})
    ->Args({50, 20, 2})
    ->Args({50, 20, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatewaySvd)
    ->Args({20, 20, 2, 1})
    ->Args({20, 20, 8, 1})
    ->Args({50, 20, 2, 1})
    ->Args({50, 20, 8, 1})
    ->Args({20, 20, 2, 0})
    ->Args({50, 20, 8, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hypot)->Arg(2)->Arg(8)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
