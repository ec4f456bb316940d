/*
 * Finds, loads and caches the shared-library plug-in of each gateway name, with dlopen/dlsym or
 * LoadLibraryA/GetProcAddress behind the same three helpers. plugin_path joins the compile-time
 * folder, the name and the platform suffix. plugin then resolves mexFunction and
 * mexfilerequiredapiversion from the loaded library.
 */
#include "mexhost/loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <map>

#ifndef LUMVAL_MEX_DIR
#error "LUMVAL_MEX_DIR must name the folder of the plug-ins"
#endif

namespace mexhost {

namespace {

#if defined(_WIN32)

constexpr const char *kSuffix = ".mexw64";
void *load(const std::string &path) { return LoadLibraryA(path.c_str()); }
std::string load_error() { return "error " + std::to_string(GetLastError()); }
void *symbol(void *handle, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

#else

constexpr const char *kSuffix = ".mexa64";
void *load(const std::string &path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
std::string load_error() { return dlerror(); }
void *symbol(void *handle, const char *name) { return dlsym(handle, name); }

#endif

}  // namespace

std::string plugin_path(const std::string &gateway) { return std::string(LUMVAL_MEX_DIR) + "/" + gateway + kSuffix; }

const Plugin &plugin(const std::string &gateway) {
  // Failures are kept as well as successes, so a name that failed is never retried. std::map nodes
  // never move, so returned references stay valid after later insertions.
  static std::map<std::string, Plugin> loaded;
  auto it = loaded.find(gateway);
  if (it != loaded.end()) return it->second;
  Plugin p;
  // No plug-in is loaded until mxhost_mat_present has answered 1.
  if (mxhost_mat_present() != 1) {
    p.error = "the libmat stand-in is not loaded";
  } else if ((p.handle = load(plugin_path(gateway))) == nullptr) {
    p.error = "cannot load " + gateway + ": " + load_error();
  } else {
    // A missing export leaves its pointer null even though the library loaded.
    p.entry = reinterpret_cast<mxhost_gateway>(symbol(p.handle, "mexFunction"));
    p.api_version =
        reinterpret_cast<void (*)(std::uint32_t *, std::uint32_t *)>(symbol(p.handle, "mexfilerequiredapiversion"));
  }
  return loaded.emplace(gateway, std::move(p)).first->second;
}

}  // namespace mexhost
