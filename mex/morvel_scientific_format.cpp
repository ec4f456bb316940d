// t = morvel_scientific_format(control, d, e): the scientific decimal text (such as 1.2346e+5)
// of the digit array d and decimal exponent e under the format control word;
// control and e are the first words of their int64 or uint64 arrays. d is
// consumed.
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  lumval::mex::format_gateway("morvel_scientific_format", true, morvel_scientific_format, nlhs, plhs, nrhs, prhs);
}
