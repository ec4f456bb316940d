// morvel_float_ltolv(z, v, n): z = v exactly, v truncated toward zero to an
// integer; all n+1 words of z are written. An int64 or uint64 v is read
// exactly from its storage; any other class as the double mxGetScalar gives.
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_ltolv", nlhs, nrhs, prhs};
  f.need_arguments(3, "z, v, n");
  const uint64_t n = f.precision(2, "n", 1, UINT64_MAX);
  uint64_t *z = f.number(0, "z", n);
  const int64_t v = f.integer(1, "v");
  morvel_float_ltolv(z, v, static_cast<int64_t>(n));
}
