// morvel_float_ctolv(name, z, n): z = the named constant, truncated to n words.
// An unknown name ends the process with the library's message.
#include "gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_ctolv", nrhs, prhs};
  f.need_arguments(3, "name, z, n");
  f.text(0, "name");
  const uint64_t n = f.precision(2, "n", 0, max_constant_precision);
  uint64_t *z = f.number(1, "z", n);
  char text[text_buffer_bytes];
  f.copy_text(0, text);
  morvel_float_ctolv(text, z, outer_precision(n));
}
