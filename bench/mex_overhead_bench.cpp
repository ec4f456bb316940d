// Per-call overhead of a MEX gateway: morvel_float_add's plug-in, loaded as
// MATLAB loads it, its mexFunction called directly with prepared argument
// arrays from our libmx stand-in, beside the library calls that the gateway
// makes (morvel_float_add, then morvel_float_round_near).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/gateway_timing.h"
#include "lumval.h"

namespace {

using namespace lumval_bench;

// Two operands near 1 with full mantissas: the sum needs its rounding step.
void operands(std::vector<uint64_t> &x, std::vector<uint64_t> &y, int64_t n) {
  x.assign(n + 1, 0x9E3779B97F4A7C15ull);
  y.assign(n + 1, 0x6A09E667F3BCC909ull);
  x[0] = 0x3FFFFFFFFFFFFFFFull;
  y[0] = 0x3FFFFFFFFFFFFFFEull;
}

void BM_LibraryAdd(benchmark::State &state) {
  const int64_t n = state.range(0);
  std::vector<uint64_t> x, y, z(n + 1);
  operands(x, y, n);
  for (auto _ : state) {
    const uint64_t g = morvel_float_add(z.data(), x.data(), y.data(), n);
    morvel_float_round_near(z.data(), g, n);
    benchmark::DoNotOptimize(z.data());
    benchmark::ClobberMemory();
  }
}

void BM_GatewayAdd(benchmark::State &state) {
  const Gateway add = load_gateway(state, "morvel_float_add");
  if (add == nullptr) return;
  const int64_t n = state.range(0);
  std::vector<uint64_t> x, y;
  operands(x, y, n);
  mxArray *const args[4] = {mxhost_create(mxhost_uint64, 1, n + 1), words(x.data(), x.size()),
                            words(y.data(), y.size()), mxCreateDoubleScalar(static_cast<double>(n))};
  time_gateway(state, add, args);
  for (mxArray *a : args) mxDestroyArray(a);
}

BENCHMARK(BM_LibraryAdd)->Arg(2)->Arg(64);
BENCHMARK(BM_GatewayAdd)->Arg(2)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
