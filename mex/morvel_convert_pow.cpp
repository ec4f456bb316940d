// morvel_convert_pow(x, e, d, n): |x| ~ d * 10^e, with e one signed 64-bit word
// (an int64 or uint64 array) and d the n+2-word digit array whose integer
// word is the leading digit. Zero gives e = 0 and an all-zero digit array,
// which the formatters write as 0.000...; an infinity has no digits and is
// refused. The digits are written before x's mantissa is read, so d must not
// share storage with x, nor with e; e may be x (only its exponent word is
// read, first).
#include "mex/gateway.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_convert_pow", nlhs, nrhs, prhs};
  f.need_arguments(4, "x, e, d, n");
  const uint64_t n = f.precision(3, "n", 1, lumval::kMaxBufferedPrecision, stack::decimal);
  const uint64_t *x = f.number(0, "x", n);
  int64_t *e = reinterpret_cast<int64_t *>(f.integer_words(1, "e", 1, "one word"));
  uint64_t *d = f.storage(2, "d", n + 2, "n+2");
  f.apart(2, "d", 0, "x");
  f.apart(2, "d", 1, "e");
  const uint64_t field = x[0] & 0x7FFFFFFFFFFFFFFF;  // the exponent without the sign
  if (field == 0x7FFFFFFFFFFFFFFF) f.fail("infinite", "argument 1 (x) is an infinity, which has no decimal digits");
  if (field == 0) {
    *e = 0;
    std::memset(d, 0, (n + 2) * sizeof *d);
    return;
  }
  morvel_convert_pow(x, e, d, outer_precision(n));
}
