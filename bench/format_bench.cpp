// Decimal output: morvel_convert_pow followed by morvel_scientific_format
// beside mpfr_get_str at the same precision (64n+1 bits), for 20, 100 and
// 1000 significant digits, and the Fortran formatter on the same digits; and
// the expression evaluator on a ten-operator expression beside the same
// literals and operations done with MPFR.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <random>
#include <string>
#include <vector>

#include "lumval.h"

extern "C" void morvel_float_fortran_format_f77_(char *out, const char *instruction, const uint64_t *x,
                                                 const int64_t *n, const int64_t *len);

namespace {

// the precision that holds about as many digits: 64n bits ~ d log2 10
int64_t words_for(int64_t d) { return (d * 3322 + 32000) / 64000; }

std::vector<uint64_t> sample(int64_t n) {
  std::mt19937_64 rng(static_cast<uint64_t>(n));
  std::vector<uint64_t> x(static_cast<size_t>(n + 1));
  x[0] = 0x3FFFFFFFFFFFFFFFull + 40;  // about 1.1e12
  for (int64_t i = 1; i <= n; ++i) x[static_cast<size_t>(i)] = rng();
  return x;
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

// The same digits as an E field through the Fortran formatter's f77 entry.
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

void BM_convert_pow(benchmark::State &state) {
  const int64_t d = state.range(0), n = words_for(d);
  const std::vector<uint64_t> x = sample(n);
  std::vector<uint64_t> digits(static_cast<size_t>(n + 2));
  for (auto _ : state) {
    int64_t e10 = 0;
    morvel_convert_pow(x.data(), &e10, digits.data(), n);
    benchmark::DoNotOptimize(digits.data());
  }
  state.SetLabel("n=" + std::to_string(n));
}

void BM_mpfr_get_str(benchmark::State &state) {
  const int64_t d = state.range(0), n = words_for(d);
  const std::vector<uint64_t> x = sample(n);
  mpfr_t r;
  mpfr_init2(r, static_cast<mpfr_prec_t>(64 * n + 1));
  // the same value: 1.m * 2^40
  mpfr_set_ui(r, 1, MPFR_RNDN);
  for (int64_t i = 1; i <= n; ++i) {
    mpfr_t w;
    mpfr_init2(w, 64);
    mpfr_set_ui_2exp(w, static_cast<unsigned long>(x[static_cast<size_t>(i)]), -64 * i, MPFR_RNDN);
    mpfr_add(r, r, w, MPFR_RNDN);
    mpfr_clear(w);
  }
  mpfr_mul_2si(r, r, 40, MPFR_RNDN);
  std::string text(static_cast<size_t>(d + 32), '\0');
  for (auto _ : state) {
    mpfr_exp_t e;
    mpfr_get_str(text.data(), &e, 10, static_cast<size_t>(d), r, MPFR_RNDN);
    benchmark::DoNotOptimize(text.data());
  }
  mpfr_clear(r);
  state.SetLabel("n=" + std::to_string(n));
}

BENCHMARK(BM_convert_pow_scientific)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fortran_format)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_convert_pow)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mpfr_get_str)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// ten operators over decimal literals, a constant and a hexadecimal value
const char kExpression[] = "1.5*2.25+3.75/7-#pi*4.125+(2-0.5)/3*1.0625-@3fffffffffffffff";

void BM_etolv(benchmark::State &state) {
  const int64_t n = state.range(0);
  std::vector<uint64_t> x(static_cast<size_t>(n + 1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvel_float_etolv(kExpression, x.data(), n));
  }
  state.SetLabel("n=" + std::to_string(n));
}

// The same evaluation with MPFR: every literal read with mpfr_strtofr, the
// constant with mpfr_const_pi (cached by MPFR after the first call).
void BM_mpfr_expression(benchmark::State &state) {
  const int64_t n = state.range(0);
  const mpfr_prec_t prec = static_cast<mpfr_prec_t>(64 * n + 1);
  mpfr_t a, b, c, t, u;
  mpfr_inits2(prec, a, b, c, t, u, static_cast<mpfr_ptr>(nullptr));
  auto lit = [](mpfr_ptr r, const char *s) { mpfr_strtofr(r, s, nullptr, 10, MPFR_RNDZ); };
  for (auto _ : state) {
    lit(a, "1.5");
    lit(b, "2.25");
    mpfr_mul(t, a, b, MPFR_RNDZ);
    lit(a, "3.75");
    lit(b, "7");
    mpfr_div(u, a, b, MPFR_RNDZ);
    mpfr_add(t, t, u, MPFR_RNDZ);
    mpfr_const_pi(a, MPFR_RNDZ);
    lit(b, "4.125");
    mpfr_mul(u, a, b, MPFR_RNDZ);
    mpfr_sub(t, t, u, MPFR_RNDZ);
    lit(a, "2");
    lit(b, "0.5");
    mpfr_sub(u, a, b, MPFR_RNDZ);
    lit(a, "3");
    mpfr_div(u, u, a, MPFR_RNDZ);
    lit(a, "1.0625");
    mpfr_mul(u, u, a, MPFR_RNDZ);
    mpfr_add(t, t, u, MPFR_RNDZ);
    mpfr_set_ui(c, 1, MPFR_RNDZ);
    mpfr_sub(t, t, c, MPFR_RNDZ);
    benchmark::DoNotOptimize(t);
  }
  mpfr_clears(a, b, c, t, u, static_cast<mpfr_ptr>(nullptr));
  state.SetLabel("n=" + std::to_string(n));
}

BENCHMARK(BM_etolv)->Arg(2)->Arg(8)->Arg(52)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mpfr_expression)->Arg(2)->Arg(8)->Arg(52)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
