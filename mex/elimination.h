// Gaussian elimination with partial pivoting on an augmented matrix, shared by
// morvel_mex_inv and morvel_mex_gaussian_elimination.
//
// M is n x (n+r), row-major: A in columns 0..n-1, the right-hand sides B in
// columns n..n+r-1. Forward elimination runs over the whole augmented row,
// then back substitution column by column; every step is one truncating
// library call (guard words dropped) and no zero pivot is tested for.
#pragma once

#include "matrix.h"

namespace lumval::mex {

inline void eliminate_and_solve(const RowMajor &M, int64_t n, int64_t w, uint64_t *work) {
  using namespace number;
  const int64_t c = M.cols;
  uint64_t *w0 = work, *w1 = nth(work, 1, w);

  for (int64_t i = 0; i + 1 < n; ++i) {
    // Pivot: the first row of largest magnitude in column i (ties keep the upper row).
    magnitude(w0, M(i, i), w);
    int64_t p = i;
    for (int64_t j = i + 1; j < n; ++j) {
      magnitude(w1, M(j, i), w);
      if (morvel_float_lt(w0, w1, w) == 1) {
        copy_number(w0, w1, w);
        p = j;
      }
    }
    if (p != i)
      for (int64_t k = i; k < c; ++k) exchange(M(i, k), M(p, k), w0, w);
    // Rows below: true quotients as multipliers, each update subtracted at once.
    for (int64_t k = i + 1; k < n; ++k) {
      morvel_float_div(w0, M(k, i), M(i, i), w);
      for (int64_t l = i + 1; l < c; ++l) {
        morvel_float_mul(w1, w0, M(i, l), w);
        morvel_float_sub(M(k, l), M(k, l), w1, w);
      }
      clear(M(k, i), w);
    }
  }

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
inline void elimination_gateway(const char *gateway, bool inverse, int nrhs, const mxArray *prhs[]) {
  const Frame f{gateway, nrhs, prhs};
  const int w_at = inverse ? 2 : 3, work_at = inverse ? 3 : 4;
  f.need_arguments(work_at + 1, inverse ? "M, n, w, work" : "M, n, r, w, work");
  const uint64_t w = f.run_precision(w_at, 1, stack::arithmetic);
  const uint64_t n = f.size(1, "n");
  const uint64_t c = n + (inverse ? n : f.size(2, "r"));
  uint64_t *m = f.run(0, "M", n * c, w, inverse ? "n*2n numbers of w+1 words" : "n*(n+r) numbers of w+1 words");
  uint64_t *work = f.run(work_at, "work", 2, w, "2 numbers of w+1 words");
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
