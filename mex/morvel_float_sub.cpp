// morvel_float_sub(z, x, y, n): z = x - y rounded to nearest, ties to even,
// written into z's storage (z may be x or y).
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::rounded_operation("morvel_float_sub", morvel_float_sub, nullptr, nlhs, nrhs, prhs);
}
