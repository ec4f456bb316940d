// Timing a gateway in our MEX host: its plug-in loaded by the host's loader
// (mexhost/loader.h, as MATLAB loads it), its mexFunction called directly
// with argument arrays made in the stand-in libmx.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "mexhost/loader.h"
#include "mexhost/mxhost.h"

namespace lumval_bench {

using Gateway = mxhost_gateway;

// A 1 x count uint64 array holding a copy of the words.
inline mxArray *words(const uint64_t *w, size_t count) {
  mxArray *a = mxhost_create(mxhost_uint64, 1, count);
  if (count > 0) std::memcpy(mxGetData(a), w, count * 8);
  return a;
}

// The mexFunction of a gateway plug-in; null, with the benchmark marked
// skipped, when the plug-in cannot be loaded.
inline Gateway load_gateway(benchmark::State &state, const std::string &name) {
  const mexhost::Plugin &p = mexhost::plugin(name);
  if (p.entry == nullptr) state.SkipWithError(("MEX host not available: " + p.error).c_str());
  return p.entry;
}

// Times calls of the gateway with these right-hand arguments.
template <size_t count>
void time_gateway(benchmark::State &state, Gateway g, mxArray *const (&args)[count]) {
  const mxArray *prhs[count];
  for (size_t i = 0; i < count; ++i) prhs[i] = args[i];
  mxArray *plhs[1] = {nullptr};
  for (auto _ : state) {
    g(0, plhs, static_cast<int>(count), prhs);
    benchmark::ClobberMemory();
  }
}

}  // namespace lumval_bench
