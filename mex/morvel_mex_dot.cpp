// morvel_mex_dot(d, xy, len, w, work): d = x_0 y_0 + ... + x_(len-1) y_(len-1)
// with xy holding x_0 .. x_(len-1) and then y_0 .. y_(len-1). Starting from
// d = +0 (all words zero), each product is formed truncated in work and added
// to d, truncated. work holds the last product afterwards.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_mex_dot", nlhs, nrhs, prhs};
  f.need_arguments(5, "d, xy, len, w, work");
  const uint64_t w = f.run_precision(3, 1, stack::product);
  const uint64_t len = f.size(2, "len");
  uint64_t *d = f.run(0, "d", 1, w, "w+1");
  const uint64_t *xy = f.run(1, "xy", 2 * len, w, "2*len numbers of w+1 words");
  uint64_t *work = f.run(4, "work", len > 0 ? 1 : 0, w, "w+1");
  // d is cleared before xy is read.
  if (len > 0) f.apart(0, "d", 1, "xy");
  f.apart(4, "work", 0, "d");
  f.apart(4, "work", 1, "xy");
  const int64_t n = static_cast<int64_t>(w);
  number::clear(d, w);
  for (uint64_t i = 0; i < len; ++i) {
    morvel_float_mul(work, nth(xy, i, w), nth(xy, len + i, w), n);
    morvel_float_add(d, d, work, n);
  }
}
