// morvel_mex_lu(A, m, n, piv, w, work): LU factorisation with partial
// pivoting, in place, by the left-looking (dot-product) form of elimination.
// A is m x n, row-major; on return it holds the multipliers of L below the
// diagonal (L's unit diagonal is not stored) and U on and above it. piv (m
// signed 64-bit integers) receives the 0-based input row standing at each
// row. work holds m+2 numbers of scratch.
#include "matrix.h"

namespace {

using namespace lumval::mex;
using namespace lumval::mex::number;

void factor(const RowMajor &A, int64_t m, int64_t n, int64_t *piv, int64_t w, uint64_t *work_words) {
  const int64_t s = A.s;
  const Run work{work_words, s};
  uint64_t *acc = work[m], *term = work[m + 1];

  for (int64_t i = 0; i < m; ++i) piv[i] = i;
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t i = 0; i < m; ++i) copy(work[i], A(i, j), s);
    // Bring column j up to date; rows in ascending order, so work(k) for
    // k < i already holds this column's updated value.
    for (int64_t i = 0; i < m; ++i) {
      clear(acc, s);
      const int64_t kend = i < j ? i : j;
      for (int64_t k = 0; k < kend; ++k) {
        morvel_float_mul(term, A(i, k), work[k], w);
        morvel_float_add(acc, acc, term, w);
      }
      morvel_float_sub(work[i], work[i], acc, w);
      copy(A(i, j), work[i], s);
    }
    int64_t p = j;
    if (j + 1 < m) {
      for (int64_t i = j + 1; i < m; ++i) {
        magnitude(acc, work[i], s);
        magnitude(term, work[p], s);
        if (morvel_float_lt(term, acc, w) == 1) p = i;
      }
    }
    if (p != j) {
      for (int64_t k = 0; k < n; ++k) exchange(A(p, k), A(j, k), acc, s);
      const int64_t t = piv[p];
      piv[p] = piv[j];
      piv[j] = t;
    }
    if (j < m) {
      set_one(term, s);
      morvel_float_div(acc, term, A(j, j), w);
      // Multipliers: products with the truncated reciprocal.
      for (int64_t i = j + 1; i < m; ++i) morvel_float_mul(A(i, j), A(i, j), acc, w);
    }
  }
}

}  // namespace

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const Frame f{"morvel_mex_lu", nrhs, prhs};
  f.need_arguments(6, "A, m, n, piv, w, work");
  const uint64_t m = f.count(1, "m");
  const uint64_t n = f.count(2, "n");
  const uint64_t w = matrix_precision(f, 4);
  const uint64_t s = w + 1;
  below_limit(f, "m", {m});
  below_limit(f, "n", {n});
  const uint64_t a_words = below_limit(f, "m*n*(w+1)", {m, n, s});
  const uint64_t work_words = below_limit(f, "(m+2)*(w+1)", {m + 2, s});
  uint64_t *a = f.storage(0, "A", a_words, "m*n numbers of w+1 words");
  uint64_t *piv = f.storage(3, "piv", m, "m signed integers");
  uint64_t *work = f.storage(5, "work", work_words, "m+2 numbers of w+1 words");
  distinct(f, {{0, "A", a, a_words}, {3, "piv", piv, m}, {5, "work", work, work_words}});
  factor(RowMajor{a, static_cast<int64_t>(n), static_cast<int64_t>(s)}, static_cast<int64_t>(m),
         static_cast<int64_t>(n), reinterpret_cast<int64_t *>(piv), static_cast<int64_t>(w), work);
}
