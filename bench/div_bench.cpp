// Division, and multiplication and division by an integer, beside MPFR at the
// same precision (64n+1 bits).
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lumval.h"

namespace {

// The same word counts as array_bench, so results can be set side by side.
const std::vector<int64_t> kSizes = {2, 4, 8, 16, 32, 64, 128, 256, 512, 719, 720, 1022};
constexpr int64_t kSmallInt = 13;
// A multiplier that fills most of a word, whereas kSmallInt is a small divisor.
constexpr int64_t kWideInt = 0x1234567890ABCDEll;

// Word 0 is the biased exponent and words 1..n are random. rng()%16 - 8 places the exponent
// between -8 (draw 0) and 7 (draw 15), and the sign bit stays clear.
std::vector<uint64_t> random_number(int64_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> w(static_cast<size_t>(n + 1));
  w[0] = 0x3FFFFFFFFFFFFFFFull + (rng() % 16) - 8;
  for (int64_t i = 1; i <= n; ++i) w[i] = rng();
  return w;
}

// An MPFR value with the same bits as a random number of precision n.
struct MpNumber {
  mpfr_t v;
  // mpfr_urandomb gives a uniform value in [0,1), and adding 1 moves it into [1,2); its bits come
  // from GMP's generator, not from random_number's, even when the seeds match.
  MpNumber(int64_t n, unsigned seed) {
    mpfr_init2(v, 64 * n + 1);
    gmp_randstate_t st;
    gmp_randinit_default(st);
    gmp_randseed_ui(st, seed);
    mpfr_urandomb(v, st);
    mpfr_add_ui(v, v, 1, MPFR_RNDN);
    // Only the generator state is freed; v keeps the value drawn from it.
    gmp_randclear(st);
  }
  ~MpNumber() { mpfr_clear(v); }
};

void sizes(benchmark::internal::Benchmark *b) {
  for (int64_t n : kSizes) b->Arg(n);
}

void BM_float_div(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_number(n, 1), b = random_number(n, 2), c = random_number(n, 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_div(c.data(), a.data(), b.data(), n));
    benchmark::ClobberMemory();
  }
}
// GMP's quotient of a 2n-word by an n-word integer (n + 1 quotient words),
// the integer division at the same size.
void BM_mpn_tdiv_qr(benchmark::State &st) {
  const int64_t n = st.range(0);
  std::mt19937_64 rng(4);
  std::vector<mp_limb_t> a(static_cast<size_t>(2 * n)), d(static_cast<size_t>(n)), q(static_cast<size_t>(n + 1)),
      r(static_cast<size_t>(n));
  for (auto &w : a) w = rng();
  for (auto &w : d) w = rng();
  // Setting the top bit makes the most significant limb of d nonzero, as mpn_tdiv_qr requires, and
  // normalises the divisor.
  d.back() |= mp_limb_t{1} << 63;
  for (auto _ : st) {
    // qxn must be 0. With a 2n-limb dividend and an n-limb divisor the quotient takes n+1 limbs
    // and the remainder n: for n = 4, that is 8 limbs in, 5 out to q and 4 out to r.
    mpn_tdiv_qr(q.data(), r.data(), 0, a.data(), 2 * n, d.data(), n);
    benchmark::ClobberMemory();
  }
}
void BM_mpfr_div(benchmark::State &st) {
  const int64_t n = st.range(0);
  MpNumber a(n, 1), b(n, 2), c(n, 3);
  for (auto _ : st) {
    // Every MPFR call in this file rounds toward zero (MPFR_RNDZ).
    benchmark::DoNotOptimize(mpfr_div(c.v, a.v, b.v, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}
void BM_float_imul(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_number(n, 1), c = random_number(n, 3);
  for (auto _ : st) {
    // The same operand and multiplier on every iteration; c is overwritten each time.
    benchmark::DoNotOptimize(morvel_float_imul(c.data(), a.data(), kWideInt, n));
    benchmark::ClobberMemory();
  }
}
void BM_mpfr_mul_si(benchmark::State &st) {
  const int64_t n = st.range(0);
  MpNumber a(n, 1), c(n, 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_mul_si(c.v, a.v, kWideInt, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}
void BM_float_idiv(benchmark::State &st) {
  const int64_t n = st.range(0);
  auto a = random_number(n, 1), c = random_number(n, 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(morvel_float_idiv(c.data(), a.data(), kSmallInt, n));
    benchmark::ClobberMemory();
  }
}
void BM_mpfr_div_si(benchmark::State &st) {
  const int64_t n = st.range(0);
  MpNumber a(n, 1), c(n, 3);
  for (auto _ : st) {
    benchmark::DoNotOptimize(mpfr_div_si(c.v, a.v, kSmallInt, MPFR_RNDZ));
    benchmark::ClobberMemory();
  }
}

// BM_mpn_tdiv_qr sits after the two float divisions as an integer reference at the same word
// count.
BENCHMARK(BM_float_div)->Apply(sizes);
BENCHMARK(BM_mpfr_div)->Apply(sizes);
BENCHMARK(BM_mpn_tdiv_qr)->Apply(sizes);
BENCHMARK(BM_float_imul)->Apply(sizes);
BENCHMARK(BM_mpfr_mul_si)->Apply(sizes);
BENCHMARK(BM_float_idiv)->Apply(sizes);
BENCHMARK(BM_mpfr_div_si)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
