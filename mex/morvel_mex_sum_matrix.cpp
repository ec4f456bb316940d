// morvel_mex_sum_matrix(out, A, r, c, w): out_j = the sum of column j of the
// r x c column-major matrix A, added from the top, each sum truncated.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::reduce_columns("morvel_mex_sum_matrix", lumval::mex::addition, nlhs, nrhs, prhs);
}
