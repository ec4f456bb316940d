// Loading gateway plug-ins as MATLAB loads them: dlopen (RTLD_NOW |
// RTLD_LOCAL) of <gateway>.mexa64 on Linux, LoadLibrary of <gateway>.mexw64
// on Windows, whose loader binds the plug-in's imports from lumval.dll,
// libmx.dll and libmex.dll beside the program. A program that loads plug-ins
// links the stand-ins of libmx, libmex and libmat (the target
// lumval_mex_loader brings them), so that, as in MATLAB, they are in the
// process before any plug-in. Shared by the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "mexhost/mxhost.h"

namespace mexhost {

struct Plugin {
  void *handle = nullptr;          // null when the plug-in could not be loaded
  mxhost_gateway entry = nullptr;  // mexFunction
  // mexfilerequiredapiversion, where the plug-in exports it (not on Windows)
  void (*api_version)(std::uint32_t *, std::uint32_t *) = nullptr;
  std::string error;  // why it could not be loaded
};

// The plug-in file of a gateway in the build's folder of plug-ins; the name
// may start with a sub-folder ("test/frame_probe").
std::string plugin_path(const std::string &gateway);

// The gateway's plug-in, loaded on the first call and kept loaded (later
// calls return the same). When it cannot be loaded, handle and entry are null
// and error says why.
const Plugin &plugin(const std::string &gateway);

}  // namespace mexhost
