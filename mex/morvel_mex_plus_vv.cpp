// morvel_mex_plus_vv(out, x, y, len, w): out_i = x_i + y_i, truncated.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::elementwise("morvel_mex_plus_vv", lumval::mex::addition, true, nlhs, nrhs, prhs);
}
