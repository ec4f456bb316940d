// morvel_mex_mtimes(C, A, B, m, k, p, w, work): C = A B with A an m x k matrix
// in row-major order, B a k x p matrix and C an m x p matrix, both in
// column-major order. C is cleared to +0 first; then, row by row and column
// by column, each C(i, j) accumulates its k products A(i, l) B(l, j) in the
// order l = 0, 1, ..., each product formed truncated in work and added to
// C(i, j), truncated. C must be apart from A and B, work from all three.
#include "mex/number_runs.h"

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_mex_mtimes", nlhs, nrhs, prhs};
  f.need_arguments(8, "C, A, B, m, k, p, w, work");
  const uint64_t w = f.run_precision(6, 1, stack::product);
  const uint64_t m = f.size(3, "m");
  const uint64_t k = f.size(4, "k");
  const uint64_t p = f.size(5, "p");
  // With m = 0 or p = 0 there is no element of C: nothing is read.
  const bool reads = m > 0 && p > 0;
  uint64_t *c = f.run(0, "C", m * p, w, "m*p numbers of w+1 words");
  const uint64_t *a = f.run(1, "A", reads ? m * k : 0, w, "m*k numbers of w+1 words");
  const uint64_t *b = f.run(2, "B", reads ? k * p : 0, w, "k*p numbers of w+1 words");
  uint64_t *work = f.run(7, "work", reads && k > 0 ? 1 : 0, w, "w+1");
  f.apart(0, "C", 1, "A");
  f.apart(0, "C", 2, "B");
  f.apart(7, "work", 0, "C");
  f.apart(7, "work", 1, "A");
  f.apart(7, "work", 2, "B");
  if (!reads) return;
  const int64_t n = static_cast<int64_t>(w);
  std::memset(c, 0, m * p * (w + 1) * sizeof(uint64_t));
  for (uint64_t i = 0; i < m; ++i) {
    const uint64_t *row = nth(a, i * k, w);
    for (uint64_t j = 0; j < p; ++j) {
      uint64_t *cij = nth(c, j * m + i, w);
      const uint64_t *column = nth(b, j * k, w);
      for (uint64_t l = 0; l < k; ++l) {
        morvel_float_mul(work, nth(row, l, w), nth(column, l, w), n);
        morvel_float_add(cij, cij, work, n);
      }
    }
  }
}
