// r = morvel_float_lt(x, y, n): r is a 1 x 1 int32, 1 when x < y (with -0 below
// +0), else 0. The result is created whether or not it was asked for.
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_lt", nlhs, nrhs, prhs, 1};
  f.need_arguments(3, "x, y, n");
  const uint64_t n = f.precision(2, "n", 1, UINT64_MAX);
  const uint64_t *x = f.number(0, "x", n);
  const uint64_t *y = f.number(1, "y", n);
  // The result exists before the comparison runs.
  plhs[0] = api::create_int32_scalar();
  int32_t *r = static_cast<int32_t *>(mxGetData(plhs[0]));
  *r = static_cast<int32_t>(morvel_float_lt(x, y, static_cast<int64_t>(n)));
}
