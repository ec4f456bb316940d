// morvel_mex_hilb(out, N, w): out_i = 1/(i+1) for i = 0 .. N-1, the
// reciprocals of the Hilbert matrix: out_0 = 1 exactly (written also for
// N = 0), then 1/k = out_0 / k truncated for k = 2 .. N.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_mex_hilb", nlhs, nrhs, prhs};
  f.need_arguments(3, "out, N, w");
  const uint64_t w = f.run_precision(2, 1);
  const uint64_t count = f.size(1, "N");
  uint64_t *out = f.run(0, "out", count > 0 ? count : 1, w, "N numbers of w+1 words, at least one");
  number::set_one(out, w);
  for (uint64_t k = 2; k <= count; ++k)
    morvel_float_idiv(nth(out, k - 1, w), out, static_cast<int64_t>(k), static_cast<int64_t>(w));
}
