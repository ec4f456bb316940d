// morvel_mex_lu(A, m, n, piv, w, work): LU factorisation with partial
// pivoting, in place, by the left-looking (dot-product) form of elimination.
// A is m x n, row-major; on return it holds the multipliers of L below the
// diagonal (L's unit diagonal is not stored) and U on and above it. piv (m
// signed 64-bit integers, an int64 or uint64 array) receives the 0-based
// input row standing at each row. work holds m+2 numbers of scratch, none
// when nothing is factored (m or n is 0).
#include "mex/matrix.h"

namespace {

using namespace lumval::mex;
using namespace lumval::mex::number;

void factor(const RowMajor &A, int64_t m, int64_t n, int64_t *piv, uint64_t *work) {
  const int64_t w = A.w;
  uint64_t *acc = nth(work, m, w), *term = nth(work, m + 1, w);

  for (int64_t i = 0; i < m; ++i) piv[i] = i;
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t i = 0; i < m; ++i) copy_number(nth(work, i, w), A(i, j), w);
    // Bring column j up to date; rows in ascending order, so work(k) for
    // k < i already holds this column's updated value.
    for (int64_t i = 0; i < m; ++i) {
      uint64_t *x = nth(work, i, w);
      clear(acc, w);
      const int64_t kend = i < j ? i : j;
      for (int64_t k = 0; k < kend; ++k) {
        morvel_float_mul(term, A(i, k), nth(work, k, w), w);
        morvel_float_add(acc, acc, term, w);
      }
      morvel_float_sub(x, x, acc, w);
      copy_number(A(i, j), x, w);
    }
    int64_t p = j;
    if (j + 1 < m) {
      for (int64_t i = j + 1; i < m; ++i) {
        magnitude(acc, nth(work, i, w), w);
        magnitude(term, nth(work, p, w), w);
        if (morvel_float_lt(term, acc, w) == 1) p = i;
      }
    }
    if (p != j) {
      for (int64_t k = 0; k < n; ++k) exchange(A(p, k), A(j, k), acc, w);
      const int64_t t = piv[p];
      piv[p] = piv[j];
      piv[j] = t;
    }
    if (j < m) {
      set_one(term, w);
      morvel_float_div(acc, term, A(j, j), w);
      // Multipliers: products with the truncated reciprocal.
      for (int64_t i = j + 1; i < m; ++i) morvel_float_mul(A(i, j), A(i, j), acc, w);
    }
  }
}

}  // namespace

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const Frame f{"morvel_mex_lu", nlhs, nrhs, prhs};
  f.need_arguments(6, "A, m, n, piv, w, work");
  const uint64_t w = f.run_precision(4, 1, stack::arithmetic);
  const uint64_t m = f.size(1, "m");
  const uint64_t n = f.size(2, "n");
  uint64_t *a = f.run(0, "A", m * n, w, "m*n numbers of w+1 words");
  uint64_t *piv = f.integer_words(3, "piv", m, "m signed integers");
  uint64_t *work = f.run(5, "work", m > 0 && n > 0 ? m + 2 : 0, w, "m+2 numbers of w+1 words");
  f.apart(3, "piv", 0, "A");
  f.apart(5, "work", 0, "A");
  f.apart(5, "work", 3, "piv");
  factor(RowMajor{a, static_cast<int64_t>(n), static_cast<int64_t>(w)}, static_cast<int64_t>(m),
         static_cast<int64_t>(n), reinterpret_cast<int64_t *>(piv), work);
}
