// morvel_float_dtolv(v, z, n): z = the double v exactly (a NaN leaves z as it
// was, with the library's warning).
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_dtolv", nlhs, nrhs, prhs};
  f.need_arguments(3, "v, z, n");
  const double v = f.value(0, "v");
  const uint64_t n = f.precision(2, "n", 1, UINT64_MAX);
  uint64_t *z = f.number(1, "z", n);
  morvel_float_dtolv(v, z, outer_precision(n));
}
