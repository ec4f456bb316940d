// Per-call overhead of a MEX gateway: morvel_float_add's plug-in, loaded with
// dlopen as MATLAB loads it, its mexFunction called directly with prepared
// argument arrays from our libmx stand-in, beside the library calls that the
// gateway makes (morvel_float_add, then morvel_float_round_near).
//
// The plug-ins and the stand-ins are found next to this program's build
// directory (../mex and ../mex/host), or in $LUMVAL_MEX_DIR.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lumval.h"

namespace {

struct mxArray;
using Gateway = void (*)(int, mxArray **, int, const mxArray **);

struct Host {
  bool ok = false;
  std::string error;
  Gateway add = nullptr;
  mxArray *(*create)(int, size_t, size_t) = nullptr;
  mxArray *(*scalar)(double) = nullptr;
  void *(*data)(const mxArray *) = nullptr;
  void (*destroy)(mxArray *) = nullptr;
};

std::string mex_dir() {
  if (const char *d = std::getenv("LUMVAL_MEX_DIR")) return d;
  char exe[4096];
  const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len <= 0) return "mex";
  std::string path(exe, static_cast<size_t>(len));
  path = path.substr(0, path.rfind('/'));   // .../bench
  return path.substr(0, path.rfind('/')) + "/mex";
}

const Host &host() {
  static Host h = [] {
    Host r;
    const std::string dir = mex_dir();
    // MATLAB's libraries are in the process before any plug-in.
    void *mx = nullptr;
    for (const char *lib : {"libmx.so", "libmex.so", "libmat.so"}) {
      void *handle = dlopen((dir + "/host/" + lib).c_str(), RTLD_NOW | RTLD_GLOBAL);
      if (handle == nullptr) {
        r.error = dlerror();
        return r;
      }
      if (mx == nullptr) mx = handle;
    }
    void *plugin = dlopen((dir + "/morvel_float_add.mexa64").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
      r.error = dlerror();
      return r;
    }
    r.add = reinterpret_cast<Gateway>(dlsym(plugin, "mexFunction"));
    r.create = reinterpret_cast<mxArray *(*)(int, size_t, size_t)>(dlsym(mx, "mxhost_create"));
    r.scalar = reinterpret_cast<mxArray *(*)(double)>(dlsym(mx, "mxCreateDoubleScalar"));
    r.data = reinterpret_cast<void *(*)(const mxArray *)>(dlsym(mx, "mxGetData"));
    r.destroy = reinterpret_cast<void (*)(mxArray *)>(dlsym(mx, "mxDestroyArray"));
    r.ok = r.add && r.create && r.scalar && r.data && r.destroy;
    if (!r.ok) r.error = "missing symbols";
    return r;
  }();
  return h;
}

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
  const Host &h = host();
  if (!h.ok) {
    state.SkipWithError(("MEX host not available: " + h.error).c_str());
    return;
  }
  const int64_t n = state.range(0);
  std::vector<uint64_t> x, y;
  operands(x, y, n);
  constexpr int uint64_class = 15;
  mxArray *args[4] = {h.create(uint64_class, 1, n + 1), h.create(uint64_class, 1, n + 1),
                      h.create(uint64_class, 1, n + 1), h.scalar(static_cast<double>(n))};
  std::memcpy(h.data(args[1]), x.data(), x.size() * 8);
  std::memcpy(h.data(args[2]), y.data(), y.size() * 8);
  const mxArray *prhs[4] = {args[0], args[1], args[2], args[3]};
  mxArray *plhs[1] = {nullptr};
  for (auto _ : state) {
    h.add(0, plhs, 4, prhs);
    benchmark::ClobberMemory();
  }
  for (mxArray *a : args) h.destroy(a);
}

BENCHMARK(BM_LibraryAdd)->Arg(2)->Arg(64);
BENCHMARK(BM_GatewayAdd)->Arg(2)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
