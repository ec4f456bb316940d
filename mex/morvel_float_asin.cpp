// morvel_float_asin(r, x, n, work): r = asin x, truncated; work holds 5n+10
// words. r may be x. |x| > 1 (infinities included) is refused.
#include "mex/elementary.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_asin", nlhs, nrhs, prhs};
  const FunctionArguments a = function_arguments(f, {.y = false, .table = false, .work_per_n = 5, .work_extra = 10});
  f.domain(!lumval::domain_checks::asin_domain_error(a.x, static_cast<int64_t>(a.n)),
           "argument 2 (x) must lie from -1 to 1 for the arcsine");
  morvel_float_asin(a.r, a.x, outer_precision(a.n), a.work);
}
