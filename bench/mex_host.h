// Our MEX host stand-ins (libmx, libmex, libmat) and gateway plug-ins, loaded
// with dlopen as MATLAB loads them, for timing a gateway's mexFunction called
// directly with argument arrays made in the stand-in libmx.
//
// The plug-ins and the stand-ins are found next to the benchmark's build
// directory (../mex and ../mex/host), or in $LUMVAL_MEX_DIR.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumval_bench {

struct mxArray;
using Gateway = void (*)(int, mxArray **, int, const mxArray **);

inline constexpr int uint64_class = 15;

struct MexHost {
  bool ok = false;
  std::string error;
  std::string dir;
  mxArray *(*create)(int, size_t, size_t) = nullptr;
  mxArray *(*scalar)(double) = nullptr;
  void *(*data)(const mxArray *) = nullptr;
  void (*destroy)(mxArray *) = nullptr;

  // The mexFunction of a gateway plug-in, or null (with error set).
  Gateway gateway(const std::string &name) {
    void *plugin = dlopen((dir + "/" + name + ".mexa64").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
      error = dlerror();
      return nullptr;
    }
    return reinterpret_cast<Gateway>(dlsym(plugin, "mexFunction"));
  }

  // A 1 x words uint64 array holding a copy of the words.
  mxArray *words(const uint64_t *w, size_t count) const {
    mxArray *a = create(uint64_class, 1, count);
    if (count > 0) std::memcpy(data(a), w, count * 8);
    return a;
  }
};

inline std::string mex_dir() {
  if (const char *d = std::getenv("LUMVAL_MEX_DIR")) return d;
  char exe[4096];
  const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len <= 0) return "mex";
  std::string path(exe, static_cast<size_t>(len));
  path = path.substr(0, path.rfind('/'));  // .../bench
  return path.substr(0, path.rfind('/')) + "/mex";
}

// The host, loaded once. MATLAB's libraries are in the process before any
// plug-in.
inline MexHost &mex_host() {
  static MexHost h = [] {
    MexHost r;
    r.dir = mex_dir();
    void *mx = nullptr;
    for (const char *lib : {"libmx.so", "libmex.so", "libmat.so"}) {
      void *handle = dlopen((r.dir + "/host/" + lib).c_str(), RTLD_NOW | RTLD_GLOBAL);
      if (handle == nullptr) {
        r.error = dlerror();
        return r;
      }
      if (mx == nullptr) mx = handle;
    }
    r.create = reinterpret_cast<mxArray *(*)(int, size_t, size_t)>(dlsym(mx, "mxhost_create"));
    r.scalar = reinterpret_cast<mxArray *(*)(double)>(dlsym(mx, "mxCreateDoubleScalar"));
    r.data = reinterpret_cast<void *(*)(const mxArray *)>(dlsym(mx, "mxGetData"));
    r.destroy = reinterpret_cast<void (*)(mxArray *)>(dlsym(mx, "mxDestroyArray"));
    r.ok = r.create && r.scalar && r.data && r.destroy;
    if (!r.ok) r.error = "missing symbols";
    return r;
  }();
  return h;
}

// The mexFunction of a gateway plug-in; null, with the benchmark marked
// skipped, when the host or the plug-in cannot be loaded.
inline Gateway load_gateway(benchmark::State &state, const std::string &name) {
  MexHost &h = mex_host();
  const Gateway g = h.ok ? h.gateway(name) : nullptr;
  if (g == nullptr) state.SkipWithError(("MEX host not available: " + h.error).c_str());
  return g;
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
