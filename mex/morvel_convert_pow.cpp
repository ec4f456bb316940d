// morvel_convert_pow(x, e, d, n): |x| ~ d * 10^e, with e one signed 64-bit word
// and d the n+2-word digit array whose integer word is the leading digit.
#include "gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_convert_pow", nrhs, prhs};
  f.need_arguments(4, "x, e, d, n");
  const uint64_t n = f.precision(3, "n", 2, max_buffered_precision);
  const uint64_t *x = f.number(0, "x", n);
  int64_t *e = reinterpret_cast<int64_t *>(f.storage(1, "e", 1, "one word"));
  uint64_t *d = f.storage(2, "d", n + 2, "n+2");
  morvel_convert_pow(x, e, d, outer_precision(n));
}
