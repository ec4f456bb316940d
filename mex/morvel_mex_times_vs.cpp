// morvel_mex_times_vs(out, x, s, len, w): out_i = x_i * s, truncated; with
// out the same array as x, x is scaled in place.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::elementwise("morvel_mex_times_vs", lumval::mex::multiplication, false, nlhs, nrhs, prhs);
}
