// morvel_float_ctolv(name, z, n): z = the named constant, truncated to n words.
// An unknown name is refused before anything is written.
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_ctolv", nlhs, nrhs, prhs};
  f.need_arguments(3, "name, z, n");
  f.text(0, "name");
  const uint64_t n = f.precision(2, "n", 0, lumval::kMaxConstantPrecision);
  uint64_t *z = f.number(1, "z", n);
  char text[lumval::kTextBytes];
  const size_t characters = f.copy_text(0, "name", text);
  // compared whole: a name followed by a NUL and more is no name
  if (!lumval::detail::is_constant_name(text, characters))
    f.fail("constant", "argument 1 (name): unknown constant '%.64s'; the names are %s", text,
           lumval::detail::kConstantNames);
  morvel_float_ctolv(text, z, outer_precision(n));
}
