// morvel_mex_qr(A, m, n, w, Q, R, wantQ, wantR): A = Q*R by Householder
// reflections, in place. A is m x n, row-major; afterwards its column k holds
// the k-th Householder vector from row k down and R above the diagonal, the
// diagonal of R being held apart. When wantQ is nonzero Q (m x n) receives
// the explicit factor; when wantR is nonzero R (min(m,n) x n) receives R,
// otherwise A's diagonal is overwritten with R's so that A holds R on and
// above it. Results are truncated, never rounded.
//
// With m < n, Q's columns m..n-1 are cleared before the reflections are
// applied to them, so Q never depends on what the caller's array held.
#include "mex/matrix.h"

namespace {

using namespace lumval::mex;
using namespace lumval::mex::number;

struct Qr {
  RowMajor A;
  int64_t m, n, w;
  // Scratch: the dot product s and the product of one term (in h), the
  // column norm, the constant one, the diagonal of R (n numbers).
  Householder h;
  uint64_t *norm, *one, *diagonal;

  uint64_t *diag(int64_t k) const { return nth(diagonal, k, w); }

  // Rows k..m-1 of column j of X: the reflection of column k of A.
  void reflect(int64_t k, const RowMajor &X, int64_t j) const { h.reflect(A, k, X, j, k, m); }

  void factor() const {
    for (int64_t k = 0; k < n; ++k) {
      h.norm(
          norm, [&](int64_t i) { return A(i, k); }, k, m, norm);
      if (!is_zero(norm)) {
        if (is_negative(A(k, k))) negate(norm);
        for (int64_t i = k; i < m; ++i) morvel_float_div(A(i, k), A(i, k), norm, w);
        morvel_float_add(A(k, k), A(k, k), one, w);
        for (int64_t j = k + 1; j < n; ++j) reflect(k, A, j);
      }
      copy_number(diag(k), norm, w);
      negate(diag(k));
    }
  }

  void form_q(const RowMajor &Q) const {
    const int64_t mn = m < n ? m : n;
    for (int64_t i = 0; i < m; ++i)
      for (int64_t j = mn; j < n; ++j) clear(Q(i, j), w);
    for (int64_t k = mn - 1; k >= 0; --k) {
      for (int64_t i = 0; i < m; ++i) clear(Q(i, k), w);
      set_one(Q(k, k), w);
      if (is_zero(A(k, k))) continue;
      for (int64_t j = k; j < n; ++j) reflect(k, Q, j);
    }
  }

  void form_r(const RowMajor &R) const {
    const int64_t mn = m < n ? m : n;
    for (int64_t i = 0; i < mn; ++i)
      for (int64_t j = 0; j < n; ++j) {
        if (i < j)
          copy_number(R(i, j), A(i, j), w);
        else if (i == j)
          copy_number(R(i, j), diag(i), w);
        else
          clear(R(i, j), w);
      }
  }

  // R on and above A's diagonal, the vectors without their diagonal below it.
  void pack() const {
    const int64_t mn = m < n ? m : n;
    for (int64_t i = 0; i < mn; ++i) copy_number(A(i, i), diag(i), w);
  }
};

}  // namespace

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const Frame f{"morvel_mex_qr", nlhs, nrhs, prhs};
  f.need_arguments(8, "A, m, n, w, Q, R, wantQ, wantR");
  const uint64_t w = f.run_precision(3, 1, arithmetic_and_square_root);
  const uint64_t m = f.size(1, "m");
  const uint64_t n = f.size(2, "n");
  const bool want_q = f.option(6, "wantQ") != 0;
  const bool want_r = f.option(7, "wantR") != 0;
  const uint64_t mn = m < n ? m : n;
  uint64_t *a = f.run(0, "A", m * n, w, "m*n numbers of w+1 words");
  uint64_t *q = want_q ? f.run(4, "Q", m * n, w, "m*n numbers of w+1 words") : nullptr;
  uint64_t *r = want_r ? f.run(5, "R", mn * n, w, "min(m,n)*n numbers of w+1 words") : nullptr;
  if (want_q) f.apart(4, "Q", 0, "A");
  if (want_r) f.apart(5, "R", 0, "A");
  if (want_q && want_r) f.apart(5, "R", 4, "Q");
  if (m == 0 || n == 0) return;

  // n+4 numbers and the square root's 4w+8 words.
  uint64_t *block = scratch(f, (n + 4) * (w + 1) + 4 * (w + 2));
  const int64_t s = static_cast<int64_t>(w) + 1;
  const Qr qr{RowMajor{a, static_cast<int64_t>(n), static_cast<int64_t>(w)},
              static_cast<int64_t>(m),
              static_cast<int64_t>(n),
              static_cast<int64_t>(w),
              Householder{static_cast<int64_t>(w), block + s, block, block + (static_cast<int64_t>(n) + 4) * s},
              block + 2 * s,
              block + 3 * s,
              block + 4 * s};
  set_one(qr.one, w);
  qr.factor();
  if (want_q) qr.form_q(RowMajor{q, static_cast<int64_t>(n), static_cast<int64_t>(w)});
  if (want_r)
    qr.form_r(RowMajor{r, static_cast<int64_t>(n), static_cast<int64_t>(w)});
  else
    qr.pack();
  std::free(block);
}
