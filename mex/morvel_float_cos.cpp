// morvel_float_cos(r, x, n, work): r = cos x, truncated; work holds 2n+4
// words. r may be x.
#include "mex/elementary.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_cos", nlhs, nrhs, prhs};
  const FunctionArguments a = function_arguments(f, {.y = false, .table = false, .work_per_n = 2, .work_extra = 4});
  morvel_float_cos(a.r, a.x, outer_precision(a.n), a.work);
}
