// morvel_float_add(z, x, y, n): z = x + y rounded to nearest, ties to even,
// written into z's storage (z may be x or y).
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::rounded_operation("morvel_float_add", morvel_float_add, nullptr, nlhs, nrhs, prhs);
}
