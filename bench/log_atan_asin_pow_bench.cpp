// Logarithm, arctangent, arcsine, real and integer powers beside MPFR at the
// same precision (64n+1 bits, rounding toward zero), and beside each
// function's bound: the primitive operations its algorithm prescribes for
// the same argument, timed as bare calls in one dependent chain.
//   log:      one division, K fixed-point products and K additions at n+2
//             words, one product and one addition of numbers
//   atan:     an addition, a division and a subtraction per tangent step, K
//             products and K subtractions, one product, the additions undoing
//             the steps
//   asin:     per term one number product, two divisions and one
//             multiplication by a word and one addition
//   pow:      the bound of the logarithm, one product, and the exponential's
//             K products and K word divisions at n+2 words
//   pow_long: its products (and the division for e < 0)
// All numbers have n+1 mantissa words inside the functions.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "lumval.h"

namespace {

using Words = std::vector<uint64_t>;
constexpr uint64_t kBias = 0x3FFFFFFFFFFFFFFFull;

// A number of precision n with the given top fraction word and random words
// below it.
Words number(int64_t n, uint64_t exp_word, uint64_t top, unsigned seed) {
  std::mt19937_64 rng(seed);
  Words w(static_cast<size_t>(n + 1));
  w[0] = exp_word;
  w[1] = top;
  for (int64_t i = 2; i <= n; ++i) w[static_cast<size_t>(i)] = rng();
  return w;
}

// The same value as an MPFR number of 64n+1 bits.
struct Mp {
  mpfr_t v;
  Mp(int64_t n, const Words &x) {
    mpfr_init2(v, 64 * n + 1);
    Words be(x);
    be[0] = 1;
    mpz_t z;
    mpz_init(z);
    mpz_import(z, be.size(), 1, sizeof(uint64_t), 0, 0, be.data());
    mpfr_set_z_2exp(
        v, z, static_cast<long>(static_cast<int64_t>(x[0] & ~(1ull << 63)) - static_cast<int64_t>(kBias)) - 64 * n,
        MPFR_RNDN);
    if (x[0] >> 63) mpfr_neg(v, v, MPFR_RNDN);
    mpz_clear(z);
  }
  explicit Mp(int64_t n) { mpfr_init2(v, 64 * n + 1); }
  ~Mp() { mpfr_clear(v); }
};

int64_t unbiased(uint64_t e) { return static_cast<int64_t>(e & ~(1ull << 63)) - static_cast<int64_t>(kBias); }

// The arguments: x = 1.6.. * 2^5 for the logarithm (series argument near
// 0.23), 0.7.. for the arctangent (reduced through atan(1/2) and atan(1/4)),
// 0.5.. for the arcsine, 13.4.. ^ 2.3.. for the power, 1.3..^13 for the
// integer power.
Words log_arg(int64_t n) { return number(n, kBias + 5, 0x9E3779B97F4A7C15ull, 1); }
Words atan_arg(int64_t n) { return number(n, kBias - 1, 0x6666666666666666ull, 2); }
Words asin_arg(int64_t n) { return number(n, kBias - 1, 0x0123456789ABCDEFull, 3); }
Words pow_base(int64_t n) { return number(n, kBias + 3, 0xAF1234567890ABCDull, 4); }
Words pow_exponent(int64_t n) { return number(n, kBias + 1, 0x2468ACE02468ACE0ull, 5); }
constexpr int64_t kSmallPower = 13;
constexpr int64_t kLargePower = -1000003;

const std::vector<int64_t> kSizes = {2, 4, 8, 16, 64, 256, 1022};
void sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : kSizes) b->Arg(n);
}
void asin_sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : kSizes) {
    if (n <= 256) b->Arg(n);
  }
}

// ---- term counts of the benchmark arguments ----------------------------------

// The logarithm's series argument y = (m'-1)/(m'+1) of x's mantissa m'.
int64_t log_terms(const Words &x, int64_t n) {
  const double mant = 1 + std::ldexp(static_cast<double>(x[1]), -64);
  int e;
  std::frexp((mant - 1) / (mant + 1), &e);
  return morvel_taylor_tranc_log(n + 1, e - 1);
}

int64_t atan_terms(const Words &x, int64_t n) {
  Words y(x);
  y.push_back(0);
  morvel_atan_arg_reduction(y.data(), n + 1);
  return morvel_taylor_tranc_atan(n + 1, unbiased(y[0]));
}

// The exponential's series argument for e^t, t = y ln x: t - k ln 2.
int64_t exp_terms(const Words &x, const Words &y, int64_t n) {
  const double t = std::log(morvel_float_lvtod(x.data())) * morvel_float_lvtod(y.data());
  const double red = t - std::floor(t / std::log(2.0)) * std::log(2.0);
  int e;
  std::frexp(red, &e);
  return morvel_taylor_tranc_exp(n + 1, e - 1);
}

// Terms of the arcsine series for x (no reflection), counted by running it.
int64_t asin_terms(const Words &x, int64_t n) {
  const int64_t m = n + 1;
  Words X(x), T(m + 1, 0), V(m + 1), S(m + 1, 0), U(m + 1);
  X.push_back(0);
  T[0] = S[0] = kBias;
  morvel_float_mul(V.data(), X.data(), X.data(), m);
  int64_t terms = 0;
  for (int64_t k = 1;; ++terms) {
    morvel_float_mul(T.data(), T.data(), V.data(), m);
    morvel_float_idiv(T.data(), T.data(), k + 1, m);
    morvel_float_imul(T.data(), T.data(), k, m);
    k += 2;
    morvel_float_idiv(U.data(), T.data(), k, m);
    morvel_float_add(U.data(), S.data(), U.data(), m);
    bool same = true;
    for (int64_t i = 0; i < m; ++i) same = same && U[i] == S[i];
    if (same && U[m] - S[m] <= 0x00FFFFFFFFFFFFFFull) return terms + 1;
    S.swap(U);
  }
}

// ---- the functions -------------------------------------------------------------

void BM_log(benchmark::State &st) {
  const int64_t n = st.range(0);
  const Words x = log_arg(n);
  Words r(n + 1), work(3 * n + 6), table(500 * (n + 2), 0);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_log(r.data(), x.data(), n, work.data(), table.data()));
    benchmark::ClobberMemory();
  }
  st.counters["K"] = static_cast<double>(log_terms(x, n));
}
void BM_mpfr_log(benchmark::State &st) {
  const int64_t n = st.range(0);
  Mp x(n, log_arg(n)), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_log(r.v, x.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

void BM_atan(benchmark::State &st) {
  const int64_t n = st.range(0);
  const Words x = atan_arg(n);
  Words r(n + 1), work(2 * n + 4), table(500 * (n + 2), 0);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_atan(r.data(), x.data(), n, work.data(), table.data()));
    benchmark::ClobberMemory();
  }
  st.counters["K"] = static_cast<double>(atan_terms(x, n));
}
void BM_mpfr_atan(benchmark::State &st) {
  const int64_t n = st.range(0);
  Mp x(n, atan_arg(n)), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_atan(r.v, x.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

void BM_asin(benchmark::State &st) {
  const int64_t n = st.range(0);
  const Words x = asin_arg(n);
  Words r(n + 1), work(5 * n + 10);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_asin(r.data(), x.data(), n, work.data()));
    benchmark::ClobberMemory();
  }
  st.counters["terms"] = static_cast<double>(asin_terms(x, n));
}
void BM_mpfr_asin(benchmark::State &st) {
  const int64_t n = st.range(0);
  Mp x(n, asin_arg(n)), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_asin(r.v, x.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

void BM_pow(benchmark::State &st) {
  const int64_t n = st.range(0);
  const Words x = pow_base(n), y = pow_exponent(n);
  Words r(n + 1), work(3 * n + 6), table(500 * (n + 2), 0);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_pow(r.data(), x.data(), y.data(), n, work.data(), table.data()));
    benchmark::ClobberMemory();
  }
}
void BM_mpfr_pow(benchmark::State &st) {
  const int64_t n = st.range(0);
  Mp x(n, pow_base(n)), y(n, pow_exponent(n)), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_pow(r.v, x.v, y.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

template <int64_t E>
void BM_pow_long(benchmark::State &st) {
  const int64_t n = st.range(0);
  const Words x = number(n, kBias, 0x5555555555555555ull, 6);
  Words r(n + 1), work(2 * n + 4);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_pow_long(r.data(), x.data(), E, n, work.data()));
    benchmark::ClobberMemory();
  }
}
template <int64_t E>
void BM_mpfr_pow_si(benchmark::State &st) {
  const int64_t n = st.range(0);
  Mp x(n, number(n, kBias, 0x5555555555555555ull, 6)), r(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_pow_si(r.v, x.v, E, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

// ---- the bounds ------------------------------------------------------------------

// K fixed-point products and K additions (Sub: subtractions) at w words, a
// dependent chain as in the series.
template <bool Sub>
void series_chain(Words &p, const Words &t, const Words &c, int64_t K, int64_t w) {
  for (int64_t k = 0; k < K; ++k) {
    morvel_array_mul(p.data(), p.data(), t.data(), w);
    if constexpr (Sub) {
      morvel_array_sub(p.data(), c.data(), p.data(), w);
    } else {
      morvel_array_add(p.data(), p.data(), c.data(), w);
    }
  }
}

struct Arrays {
  Words p, t, c;
  explicit Arrays(int64_t w) : p(w), t(w), c(w) {
    std::mt19937_64 rng(9);
    for (int64_t i = 1; i < w; ++i) p[i] = rng(), t[i] = rng() >> 3, c[i] = rng();
  }
};

// The logarithm's operations: the division and subtraction forming y, the
// series, and the product and addition after it, at n+1 mantissa words.
struct LogOps {
  int64_t m, K;
  Arrays a;
  Words x, one, q;
  LogOps(int64_t n, const Words &arg)
      : m(n + 1),
        K(log_terms(arg, n)),
        a(n + 2),
        x(number(n + 1, kBias, arg[1], 1)),
        one(number(n + 1, kBias, 0, 2)),
        q(n + 2) {}
  void run() {
    morvel_float_div(q.data(), one.data(), x.data(), m);
    morvel_float_sub(q.data(), one.data(), q.data(), m);
    series_chain<false>(a.p, a.t, a.c, K, m + 1);
    morvel_float_mul(q.data(), q.data(), x.data(), m);
    morvel_float_add(q.data(), q.data(), x.data(), m);
  }
};

void BM_log_bound(benchmark::State &st) {
  LogOps ops(st.range(0), log_arg(st.range(0)));
  for (auto _ : st) {
    ops.run();
    benchmark::ClobberMemory();
  }
}

// The arctangent: an addition, a division and a subtraction for each of the
// tangent steps its argument takes (a division for the reciprocal), the
// series, its final product, and one addition for each step to undo.
void BM_atan_bound(benchmark::State &st) {
  const int64_t n = st.range(0), m = n + 1, K = atan_terms(atan_arg(n), n);
  Words y(atan_arg(n));
  y.push_back(0);
  const int64_t flags = morvel_atan_arg_reduction(y.data(), m);
  const int steps = __builtin_popcountll(static_cast<uint64_t>(flags) & 28);
  Arrays a(m + 1);
  Words x = number(m, kBias - 1, 0x6666666666666666ull, 2), c = number(m, kBias + 2, 0, 3), q(m + 1);
  for (auto _ : st) {
    if (flags & 2) morvel_float_div(q.data(), c.data(), x.data(), m);
    for (int s = 0; s < steps; ++s) {
      morvel_float_add(q.data(), x.data(), c.data(), m);
      morvel_float_div(q.data(), c.data(), q.data(), m);
      morvel_float_sub(q.data(), c.data(), q.data(), m);
    }
    series_chain<true>(a.p, a.t, a.c, K, m + 1);
    morvel_float_mul(q.data(), q.data(), x.data(), m);
    for (int s = 0; s < __builtin_popcountll(static_cast<uint64_t>(flags) & 30); ++s) {
      morvel_float_add(q.data(), q.data(), x.data(), m);
    }
    benchmark::ClobberMemory();
  }
  st.counters["steps"] = steps;
}

void BM_asin_bound(benchmark::State &st) {
  const int64_t n = st.range(0), m = n + 1;
  const int64_t terms = asin_terms(asin_arg(n), n);
  const Words V = number(m, kBias - 2, 0x5678, 8), S = number(m, kBias, 0x9ABC, 9);
  Words T(m + 1), U(m + 1);
  for (auto _ : st) {
    T = number(m, kBias - 3, 0x1234, 7);
    for (int64_t k = 1; k < 2 * terms; k += 2) {  // one dependent chain, as in the series
      morvel_float_mul(T.data(), T.data(), V.data(), m);
      morvel_float_idiv(T.data(), T.data(), k + 1, m);
      morvel_float_imul(T.data(), T.data(), k, m);
      morvel_float_idiv(U.data(), T.data(), k + 2, m);
      morvel_float_add(U.data(), S.data(), U.data(), m);
    }
    benchmark::ClobberMemory();
  }
}

// The power: the logarithm's operations, the product y ln x at n words, and
// the exponential's: its reduction (a division, a multiplication by the
// integer multiple and a subtraction at 2n+3 words) and K word divisions and
// K products at n+2 words.
void BM_pow_bound(benchmark::State &st) {
  const int64_t n = st.range(0), m = n + 1, M = 2 * m + 1;
  const Words x = pow_base(n), y = pow_exponent(n);
  LogOps log_ops(n, x);
  const int64_t K = exp_terms(x, y, n);
  Arrays a(m + 1);
  Words r = number(n, kBias + 2, 0x7777, 3), wide = number(M, kBias + 2, 0x7777, 4), ln2(M + 1), q(M + 1);
  morvel_float_ctolv("ln2", ln2.data(), M);
  for (auto _ : st) {
    log_ops.run();
    morvel_float_mul(r.data(), r.data(), y.data(), n);
    morvel_float_div(q.data(), wide.data(), ln2.data(), M);
    morvel_float_imul(q.data(), ln2.data(), 8, M);
    morvel_float_sub(q.data(), wide.data(), q.data(), M);
    for (int64_t k = K; k >= 1; --k) {
      int64_t first = 0;
      morvel_array_idiv(a.p.data(), a.p.data(), static_cast<uint64_t>(k), m + 1, &first);
      morvel_array_mul(a.p.data(), a.p.data(), a.t.data(), m + 1);
      a.p[0] += 1;
    }
    benchmark::ClobberMemory();
  }
}

template <int64_t E>
void BM_pow_long_bound(benchmark::State &st) {
  const int64_t n = st.range(0), m = n + 1;
  const Words a = number(m, kBias, 0x1234, 7), b = number(m, kBias, 0x5678, 8);
  Words c(m + 1);
  const uint64_t mag = E < 0 ? 0 - static_cast<uint64_t>(E) : static_cast<uint64_t>(E);
  // one product per set bit but the first, one squaring per bit but the last
  const int products = std::popcount(mag) - 1 + (63 - std::countl_zero(mag));
  for (auto _ : st) {
    c = a;
    if (E < 0) morvel_float_div(c.data(), b.data(), c.data(), m);
    for (int k = 0; k < products; ++k) morvel_float_mul(c.data(), c.data(), b.data(), m);  // a dependent chain
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_log)->Apply(sizes);
BENCHMARK(BM_log_bound)->Apply(sizes);
BENCHMARK(BM_mpfr_log)->Apply(sizes);
BENCHMARK(BM_atan)->Apply(sizes);
BENCHMARK(BM_atan_bound)->Apply(sizes);
BENCHMARK(BM_mpfr_atan)->Apply(sizes);
BENCHMARK(BM_asin)->Apply(asin_sizes);
BENCHMARK(BM_asin_bound)->Apply(asin_sizes);
BENCHMARK(BM_mpfr_asin)->Apply(asin_sizes);
BENCHMARK(BM_pow)->Apply(sizes);
BENCHMARK(BM_pow_bound)->Apply(sizes);
BENCHMARK(BM_mpfr_pow)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_pow_long, kSmallPower)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_pow_long_bound, kSmallPower)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_mpfr_pow_si, kSmallPower)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_pow_long, kLargePower)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_pow_long_bound, kLargePower)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_mpfr_pow_si, kLargePower)->Apply(sizes);

BENCHMARK_MAIN();
