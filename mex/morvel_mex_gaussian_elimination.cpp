// morvel_mex_gaussian_elimination(M, n, r, w, work): solves A*X = B for r
// right-hand columns by Gaussian elimination with partial pivoting. M is the
// n x (n+r) augmented matrix [A B], row-major; B is replaced by X and A by
// the eliminated (upper triangular) matrix. work holds two numbers of scratch
// (for n of 2 or more; nothing is needed below).
#include "mex/elimination.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::elimination_gateway("morvel_mex_gaussian_elimination", false, nlhs, nrhs, prhs);
}
