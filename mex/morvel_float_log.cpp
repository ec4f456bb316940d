// morvel_float_log(r, x, n, work, table): r = ln x, truncated; work holds
// 3n+6 words, table the reciprocal table of 500 rows of n+2 words (all zero
// the first time; it fills as it is used and serves later calls at this n).
// r may be x. x <= 0 (either zero, any negative number) is refused.
#include "mex/elementary.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_log", nlhs, nrhs, prhs};
  const FunctionArguments a = function_arguments(f, {.y = false, .table = true, .work_per_n = 3, .work_extra = 6});
  f.domain(!lumval::domain_checks::log_domain_error(a.x), "argument 2 (x) must be positive for the logarithm");
  morvel_float_log(a.r, a.x, outer_precision(a.n), a.work, a.table);
}
