// morvel_float_sqrt(r, x, n, work): r = the square root of x, truncated; work
// holds 4n+8 words. r may be x. A negative x, -infinity and -0 are refused.
#include "mex/elementary.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_sqrt", nlhs, nrhs, prhs};
  const FunctionArguments a = function_arguments(f, {.y = false, .table = false, .work_per_n = 4, .work_extra = 8});
  f.domain(!lumval::domain_checks::sqrt_domain_error(a.x),
           "argument 2 (x) must not be negative or -0 for the square root");
  morvel_float_sqrt(a.r, a.x, outer_precision(a.n), a.work);
}
