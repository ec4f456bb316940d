// t = morvel_fixed_format(control, d, e): the fixed decimal text (such as 12.35)
// of the digit array d and decimal exponent e under the format control word;
// control and e are the first words of their int64 or uint64 arrays. d is
// consumed.
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::format_gateway("morvel_fixed_format", false, morvel_fixed_format, nlhs, plhs, nrhs, prhs);
}
