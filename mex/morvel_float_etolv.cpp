// morvel_float_etolv(expression, z, n): z = the value of the expression text,
// each operation truncated; the token that ended the evaluation is dropped.
#include "gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_etolv", nrhs, prhs};
  f.need_arguments(3, "expression, z, n");
  f.text(0, "expression");
  const uint64_t n = f.precision(2, "n", 2, max_buffered_precision);
  uint64_t *z = f.number(1, "z", n);
  char text[text_buffer_bytes];
  f.copy_text(0, text);
  if (lumval::detail::expression_depth(text, max_expression_depth) > max_expression_depth)
    f.fail("nesting", "argument 1 (expression) nests parentheses too deeply: at most %lld levels",
           static_cast<long long>(max_expression_depth));
  morvel_float_etolv(text, z, outer_precision(n));
}
