// Gaussian elimination with partial pivoting: the forward step shared by
// morvel_mex_inv, morvel_mex_gaussian_elimination and morvel_mex_det, and
// the solve on an augmented matrix of the first two.
//
// M is n x (n+r), row-major: A in columns 0..n-1, the right-hand sides B in
// columns n..n+r-1. Forward elimination runs over the whole augmented row,
// then back substitution column by column; every step is one truncating
// library call (guard words dropped) and no zero pivot is tested for.
#pragma once

#include "mex/matrix.h"

namespace lumval::mex {

// Step i of the forward elimination of the n rows of M, with two scratch
// numbers a and b. Pivot search: the first row p >= i of largest magnitude
// in column i (a ends holding it); when `singular_stop` and that magnitude
// is zero, nothing more is done and the step returns -1. Otherwise rows i
// and p are exchanged over columns i and up (through a), and every row
// below is updated with its multiplier, a true quotient; its column-i
// element becomes +0, all words. Returns p.
inline int64_t elimination_step(const RowMajor &M, int64_t i, int64_t n, uint64_t *a, uint64_t *b, bool singular_stop) {
  using namespace number;
  const int64_t c = M.cols, w = M.w;
  magnitude(a, M(i, i), w);
  int64_t p = i;
  for (int64_t j = i + 1; j < n; ++j) {
    magnitude(b, M(j, i), w);
    if (morvel_float_lt(a, b, w) == 1) {  // strictly larger: ties keep the upper row
      copy_number(a, b, w);
      p = j;
    }
  }
  if (singular_stop && a[0] == 0) return -1;
  if (p != i)
    for (int64_t k = i; k < c; ++k) exchange(M(i, k), M(p, k), a, w);
  for (int64_t k = i + 1; k < n; ++k) {
    morvel_float_div(a, M(k, i), M(i, i), w);
    for (int64_t l = i + 1; l < c; ++l) {
      morvel_float_mul(b, a, M(i, l), w);
      morvel_float_sub(M(k, l), M(k, l), b, w);
    }
    clear(M(k, i), w);
  }
  return p;
}

inline void eliminate_and_solve(const RowMajor &M, int64_t n, int64_t w, uint64_t *work) {
  const int64_t c = M.cols;
  uint64_t *w0 = work, *w1 = nth(work, 1, w);
  for (int64_t i = 0; i + 1 < n; ++i) elimination_step(M, i, n, w0, w1, false);

  for (int64_t row = n - 1; row >= 0; --row) {
    for (int64_t j = n; j < c; ++j) {
      uint64_t *x = M(row, j);
      for (int64_t k = row + 1; k < n; ++k) {
        morvel_float_mul(w0, M(row, k), M(k, j), w);
        morvel_float_sub(x, x, w0, w);
      }
      morvel_float_div(x, x, M(row, row), w);
    }
  }
}

// The two gateways: M, n, [r,] w, work. The inverse has r = n and writes the
// identity into the right half first.
inline void elimination_gateway(const char *gateway, bool inverse, int nlhs, int nrhs, const mxArray *prhs[]) {
  const Frame f{gateway, nlhs, nrhs, prhs};
  const int w_at = inverse ? 2 : 3, work_at = inverse ? 3 : 4;
  f.need_arguments(work_at + 1, inverse ? "M, n, w, work" : "M, n, r, w, work");
  const uint64_t w = f.run_precision(w_at, 1, stack::arithmetic);
  const uint64_t n = f.size(1, "n");
  const uint64_t c = n + (inverse ? n : f.size(2, "r"));
  uint64_t *m = f.run(0, "M", n * c, w, inverse ? "n*2n numbers of w+1 words" : "n*(n+r) numbers of w+1 words");
  // The work numbers take part in the elimination of a column, which needs
  // two rows at least: below that, nothing of them is read or written.
  uint64_t *work = f.run(work_at, "work", n >= 2 ? 2 : 0, w, "2 numbers of w+1 words");
  f.apart(work_at, "work", 0, "M");

  const RowMajor M{m, static_cast<int64_t>(c), static_cast<int64_t>(w)};
  const int64_t rows = static_cast<int64_t>(n);
  if (inverse)
    for (int64_t i = 0; i < rows; ++i)
      for (int64_t j = 0; j < rows; ++j) {
        number::clear(M(i, rows + j), w);
        if (i == j) M(i, rows + j)[0] = number::one_exponent;
      }
  eliminate_and_solve(M, rows, static_cast<int64_t>(w), work);
}

}  // namespace lumval::mex
