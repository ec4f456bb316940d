// A test plug-in that shows how the gateway frame reads a scalar argument:
// frame_probe(kind, value, out) writes the converted value's 64 bits into the
// first word of out. kind is "count", "option" or "integer".
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"frame_probe", nlhs, nrhs, prhs};
  f.need_arguments(3, "kind, value, out");
  f.text(0, "kind");
  uint64_t *out = f.storage(2, "out", 1, "one word");
  char kind[16];
  api::get_string(prhs[0], kind, sizeof kind);
  if (std::strcmp(kind, "count") == 0) {
    *out = f.count(1, "value");
  } else if (std::strcmp(kind, "option") == 0) {
    *out = static_cast<uint64_t>(static_cast<int64_t>(f.option(1, "value")));
  } else if (std::strcmp(kind, "integer") == 0) {
    *out = static_cast<uint64_t>(f.integer(1, "value"));
  } else {
    f.fail("kind", "argument 1 (kind) must be count, option or integer");
  }
}
