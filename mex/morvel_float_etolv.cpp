// morvel_float_etolv(expression, z, n): z = the value of the expression text,
// each operation truncated; the token that ended the evaluation is dropped.
#include "gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_float_etolv", nrhs, prhs};
  f.need_arguments(3, "expression, z, n");
  f.text(0, "expression");
  const uint64_t n = f.precision(2, "n", 2, max_buffered_precision);
  uint64_t *z = f.storage(1, "z", n + 1, "n+1");
  char text[text_buffer_bytes];
  f.copy_text(0, text);
  // Each parenthesis and unary sign is a recursion of the evaluator with its
  // scratch numbers on the stack.
  if (expression_levels(text, max_expression_levels) > max_expression_levels)
    f.fail("nesting",
           "argument 1 (expression) nests too deeply: at most %llu levels of evaluation "
           "(3 for the expression and for each open parenthesis, 1 for each unary sign)",
           static_cast<unsigned long long>(max_expression_levels));
  morvel_float_etolv(text, z, outer_precision(n));
}
