// morvel_mex_prod_vector(out, x, len, w): out = x_0 * x_1 * ... * x_(len-1),
// multiplied from the left, each product truncated; out = x_0 for len 0 and 1.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::reduce_vector("morvel_mex_prod_vector", lumval::mex::multiplication, nlhs, nrhs, prhs);
}
