// morvel_mex_prod_matrix(out, A, r, c, w): out_j = the product of column j of
// the r x c column-major matrix A, multiplied from the top, each product
// truncated.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::reduce_columns("morvel_mex_prod_matrix", lumval::mex::multiplication, nlhs, nrhs, prhs);
}
