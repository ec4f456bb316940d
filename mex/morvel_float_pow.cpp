// morvel_float_pow(r, x, y, n, work, table): r = x^y = e^(y ln |x|),
// truncated; work holds 3n+6 words, table the reciprocal table of 500 rows of
// n+2 words. A negative base takes an integer y only (its parity gives the
// sign); a zero base gives +0 for y > 0 and +infinity otherwise. r may be x
// unless x is negative, and is never y.
#include "mex/elementary.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_pow", nlhs, nrhs, prhs};
  const FunctionArguments a = function_arguments(f, {.y = true, .table = true, .work_per_n = 3, .work_extra = 6});
  // The exponent is read again after r is written; for a negative base, so
  // is the base.
  f.apart(0, "r", 2, "y");
  if (lumval::domain_checks::negative_base(a.x)) f.apart(0, "r", 1, "x");
  f.domain(!lumval::domain_checks::pow_domain_error(a.x, a.y, static_cast<int64_t>(a.n)),
           "argument 3 (y) must be an integer when argument 2 (x) is negative");
  morvel_float_pow(a.r, a.x, a.y, outer_precision(a.n), a.work, a.table);
}
