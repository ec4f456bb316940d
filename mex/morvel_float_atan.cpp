// morvel_float_atan(r, x, n, work, table): r = atan x, truncated; work holds
// 2n+4 words, table the reciprocal table of 500 rows of n+2 words. r may be x.
#include "mex/elementary.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_atan", nlhs, nrhs, prhs};
  const FunctionArguments a = function_arguments(f, {.y = false, .table = true, .work_per_n = 2, .work_extra = 4});
  morvel_float_atan(a.r, a.x, outer_precision(a.n), a.work, a.table);
}
