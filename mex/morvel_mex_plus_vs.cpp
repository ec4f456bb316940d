// morvel_mex_plus_vs(out, x, s, len, w): out_i = x_i + s, truncated.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::elementwise("morvel_mex_plus_vs", lumval::mex::addition, false, nlhs, nrhs, prhs);
}
