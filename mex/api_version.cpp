// Reports to MATLAB the release the plug-in was built for and the MEX API
// version it uses (64-bit sizes).
#include <cstdint>

#include "kernels/settings/flavour.h"

extern "C" __attribute__((visibility("default"))) void mexfilerequiredapiversion(uint32_t *built_by_release,
                                                                                 uint32_t *target_api_version) {
  *built_by_release = lumval::flavour_macos ? 0x2017b : 0x2016b;
  *target_api_version = 0x07300000;
}
