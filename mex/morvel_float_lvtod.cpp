// d = morvel_float_lvtod(x): the double nearest x by the library's rule, which
// reads only the exponent word and mantissa word 1.
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_lvtod", nlhs, nrhs, prhs, 1};
  f.need_arguments(1, "x");
  const uint64_t *x = f.storage(0, "x", 2, "exponent word and mantissa word 1");
  plhs[0] = mxCreateDoubleScalar(morvel_float_lvtod(x));
}
