// morvel_mex_inv(M, n, w, work): the inverse of A by Gaussian elimination
// with partial pivoting. M is the n x 2n augmented matrix, row-major, A in
// its left half; the right half is replaced by the identity and ends as the
// inverse, the left half as the eliminated (upper triangular) matrix. work
// holds two numbers of scratch (for n of 2 or more; nothing is needed below).
#include "mex/elimination.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::elimination_gateway("morvel_mex_inv", true, nlhs, nrhs, prhs);
}
