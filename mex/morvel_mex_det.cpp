// morvel_mex_det(A, N, w, d): d = the determinant of the N x N matrix A
// (row-major), by Gaussian elimination with partial pivoting in place (A's
// contents are destroyed), then the product of the diagonal, its sign set by
// the number of row exchanges. A step whose pivot candidates are all zero
// ends the elimination with d = +0, every word cleared. Two numbers of
// scratch come from the heap.
#include "mex/elimination.h"

namespace {

using namespace lumval::mex;
using namespace lumval::mex::number;

// Eliminates and multiplies; a and b are the two scratch numbers.
void determinant(const RowMajor &A, int64_t N, uint64_t *d, uint64_t *a, uint64_t *b) {
  const int64_t w = A.w;
  int64_t exchanges = 0;
  for (int64_t k = 0; k + 1 < N; ++k) {
    const int64_t p = elimination_step(A, k, N, a, b, true);
    if (p < 0) {  // every candidate is zero: the matrix is singular
      clear(d, w);
      return;
    }
    if (p != k) ++exchanges;
  }
  set_one(d, w);
  for (int64_t i = 0; i < N; ++i) morvel_float_mul(d, d, A(i, i), w);
  if (exchanges % 2 != 0) negate(d);
}

}  // namespace

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const Frame f{"morvel_mex_det", nlhs, nrhs, prhs};
  f.need_arguments(4, "A, N, w, d");
  const uint64_t w = f.run_precision(2, 1, stack::arithmetic);
  const uint64_t N = f.size(1, "N");
  uint64_t *a = f.run(0, "A", N * N, w, "N*N numbers of w+1 words");
  uint64_t *d = f.run(3, "d", 1, w, "w+1");
  f.apart(3, "d", 0, "A");
  uint64_t *ab = scratch(f, 2 * (w + 1));
  determinant(RowMajor{a, static_cast<int64_t>(N), static_cast<int64_t>(w)}, static_cast<int64_t>(N), d, ab,
              nth(ab, 1, w));
  std::free(ab);
}
