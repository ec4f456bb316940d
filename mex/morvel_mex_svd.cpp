// morvel_mex_svd(A, m, n, w, U, s, V, wantU, wantV): the singular value
// decomposition A = U*diag(s)*V' by the Golub-Kahan-Reinsch method.
// Householder reflections reduce A (m x n, row-major, destroyed) to upper
// bidiagonal form; U (m x min(m,n)) and V (n x n), both row-major, are
// generated from the stored reflections when wanted; an implicit-shift QR
// iteration then drives the superdiagonal to zero, makes the diagonal
// nonnegative and sorts it in descending order into s (min(m+1,n) numbers),
// rotating U and V along. Results are truncated, never rounded.
//
// An empty matrix (m = 0 or n = 0) has no decomposition: nothing is touched.
// The iteration is bounded: after 6*p^2 QR steps on a bidiagonal matrix of
// order p without convergence (an infinite element, for instance) the values
// reached so far are left in place and lumval:morvel_mex_svd:noconvergence is
// raised. U never depends on what the caller's array held; for m < n every
// row reflection is applied to all n columns of V and a converged value's
// whole column of V changes sign, so that V stays orthogonal.
#include <algorithm>

#include "mex/matrix.h"

// QR steps allowed for a bidiagonal matrix of order p: this many times p^2,
// LAPACK's bound, far beyond what convergence takes. (A test build sets 0.)
#ifndef LUMVAL_SVD_STEPS_PER_ORDER_SQUARED
#define LUMVAL_SVD_STEPS_PER_ORDER_SQUARED 6
#endif

namespace {

using namespace lumval::mex;
using namespace lumval::mex::number;

// r = sqrt(a*a + b*b), plainly, r distinct from b. work (4w+8 words) is the
// square root's scratch, its first number holding b*b; it is cleared there
// first, as freshly taken scratch would be.
void morvel_mex_hypot(uint64_t *r, const uint64_t *a, const uint64_t *b, int64_t w, uint64_t *work) {
  morvel_float_mul(r, a, a, w);
  clear(work, w);
  morvel_float_mul(work, b, b, w);
  morvel_float_add(r, r, work, w);
  morvel_float_sqrt(r, r, outer_precision(w), work);
}

int64_t max_qr_steps(int64_t p) { return LUMVAL_SVD_STEPS_PER_ORDER_SQUARED * p * p; }

// The numbers of the working storage, beside e and acc.
enum Temporary { kSum, kTerm, kEps, kCos, kSin, kF, kHyp, kOne, kMagA, kMagB, kTemporaries };
// The scratch of one QR step (case 3), cleared at each step.
enum StepNumber { kInv, kA1, kA2, kD2, kAk, kDk, kB, kC, kShift, kF3, kG3, kScale, kU, kV, kStepNumbers };

struct Svd {
  int64_t m, n, w, mn, nc, nr, plast;
  RowMajor A, U, V;
  bool want_u, want_v;
  uint64_t *s, *e, *acc, *temporaries, *step, *root_work, *hypot_work;

  uint64_t *S(int64_t i) const { return nth(s, i, w); }
  uint64_t *E(int64_t i) const { return nth(e, i, w); }
  uint64_t *T(Temporary t) const { return nth(temporaries, t, w); }
  uint64_t *Q(StepNumber t) const { return nth(step, t, w); }

  void sqrt(uint64_t *r, const uint64_t *x) const { morvel_float_sqrt(r, x, outer_precision(w), root_work); }
  void hypot(uint64_t *r, const uint64_t *a, const uint64_t *b) const { morvel_mex_hypot(r, a, b, w, hypot_work); }

  // Reflections with the running sum and the term in the temporaries.
  Householder householder() const { return {w, T(kSum), T(kTerm), root_work}; }
  void reflect(const RowMajor &V_, int64_t k, const RowMajor &X, int64_t j, int64_t from, int64_t to) const {
    householder().reflect(V_, k, X, j, from, to);
  }
  template <typename Element>
  void norm(uint64_t *r, Element x, int64_t from, int64_t to) const {
    householder().norm(r, x, from, to, T(kSum));
  }

  void reduce() const {
    const int64_t steps = nc > nr ? nc : nr;
    for (int64_t k = 0; k < steps; ++k) {
      if (k < nc) {  // column reflection
        norm(
            S(k), [&](int64_t i) { return A(i, k); }, k, m);
        if (!is_zero(S(k))) {
          if (A(k, k)[0] & sign_bit) negate(S(k));
          for (int64_t i = k; i < m; ++i) morvel_float_div(A(i, k), A(i, k), S(k), w);
          morvel_float_add(A(k, k), A(k, k), T(kOne), w);
        }
        negate(S(k));
      }
      for (int64_t j = k + 1; j < n; ++j) {
        if (k < nc && !is_zero(S(k))) reflect(A, k, A, j, k, m);
        copy_number(E(j), A(k, j), w);
      }
      if (want_u && k < nc)
        for (int64_t i = k; i < m; ++i) copy_number(U(i, k), A(i, k), w);
      if (k < nr) {  // row reflection
        norm(
            E(k), [&](int64_t i) { return E(i); }, k + 1, n);
        if (!is_zero(E(k))) {
          if (E(k + 1)[0] & sign_bit) negate(E(k));
          for (int64_t i = k + 1; i < n; ++i) morvel_float_div(E(i), E(i), E(k), w);
          morvel_float_add(E(k + 1), E(k + 1), T(kOne), w);
        }
        negate(E(k));
        if (k + 1 < m && !is_zero(E(k))) {
          uint64_t *t = T(kSum), *term = T(kTerm);
          for (int64_t i = k + 1; i < m; ++i) clear(nth(acc, i, w), w);
          for (int64_t j = k + 1; j < n; ++j)
            for (int64_t i = k + 1; i < m; ++i) {
              morvel_float_mul(term, E(j), A(i, j), w);
              morvel_float_add(nth(acc, i, w), nth(acc, i, w), term, w);
            }
          for (int64_t j = k + 1; j < n; ++j) {
            morvel_float_div(t, E(j), E(k + 1), w);
            negate(t);
            for (int64_t i = k + 1; i < m; ++i) {
              morvel_float_mul(term, t, nth(acc, i, w), w);
              morvel_float_add(A(i, j), A(i, j), term, w);
            }
          }
        }
        if (want_v)
          for (int64_t i = k + 1; i < n; ++i) copy_number(V(i, k), E(i), w);
      }
    }
    // The bidiagonal matrix of order p.
    const int64_t p = plast + 1;
    if (nc < n) copy_number(S(nc), A(nc, nc), w);
    if (m < p) clear(S(p - 1), w);
    if (nr + 1 < p) copy_number(E(nr), A(nr, p - 1), w);
    clear(E(p - 1), w);
  }

  void generate_u() const {
    for (int64_t j = nc; j < mn; ++j) {
      for (int64_t i = 0; i < m; ++i) clear(U(i, j), w);
      set_one(U(j, j), w);
    }
    for (int64_t k = nc - 1; k >= 0; --k) {
      if (is_zero(S(k))) {
        for (int64_t i = 0; i < m; ++i) clear(U(i, k), w);
        set_one(U(k, k), w);
        continue;
      }
      for (int64_t j = k + 1; j < mn; ++j) reflect(U, k, U, j, k, m);
      for (int64_t i = k; i < m; ++i) negate(U(i, k));
      morvel_float_add(U(k, k), U(k, k), T(kOne), w);
      // Rows 0..k-1, row k-1 included: column k-1's reflection reads it next.
      for (int64_t i = 0; i < k; ++i) clear(U(i, k), w);
    }
  }

  void generate_v() const {
    for (int64_t k = n - 1; k >= 0; --k) {
      if (k < nr && !is_zero(E(k)))
        for (int64_t j = k + 1; j < n; ++j) reflect(V, k, V, j, k + 1, n);
      for (int64_t i = 0; i < n; ++i) clear(V(i, k), w);
      set_one(V(k, k), w);
    }
  }

  // Columns x and y of M (rows 0..rows-1) rotated by cs and sn.
  void rotate(const RowMajor &M, int64_t rows, int64_t x, int64_t y) const {
    uint64_t *t = T(kHyp), *q = T(kTerm), *cs = T(kCos), *sn = T(kSin);
    for (int64_t i = 0; i < rows; ++i) {
      morvel_float_mul(t, cs, M(i, x), w);
      morvel_float_mul(q, sn, M(i, y), w);
      morvel_float_add(t, t, q, w);
      morvel_float_mul(M(i, y), cs, M(i, y), w);
      morvel_float_mul(q, sn, M(i, x), w);
      morvel_float_sub(M(i, y), M(i, y), q, w);
      copy_number(M(i, x), t, w);
    }
  }

  // t = hypot(a, b), cs = a / t, sn = b / t.
  void plane(const uint64_t *a, const uint64_t *b) const {
    hypot(T(kHyp), a, b);
    morvel_float_div(T(kCos), a, T(kHyp), w);
    morvel_float_div(T(kSin), b, T(kHyp), w);
  }

  // |a| <= eps * (x + y), x and y magnitudes: the test of a negligible element.
  bool negligible(const uint64_t *a, const uint64_t *x, const uint64_t *y) const {
    uint64_t *t = T(kSum), *mag = T(kMagA);
    morvel_float_add(t, x, y, w);
    morvel_float_mul(t, T(kEps), t, w);
    magnitude(mag, a, w);
    return morvel_float_lt(t, mag, w) == 0;
  }

  // Case 1: deflation of a negligible s(p-1).
  void deflate(int64_t k, int64_t p) const {
    uint64_t *f = T(kF);
    copy_number(f, E(p - 2), w);
    clear(E(p - 2), w);
    for (int64_t j = p - 2; j >= k; --j) {
      plane(S(j), f);
      copy_number(S(j), T(kHyp), w);
      if (j != k) {
        morvel_float_mul(f, T(kSin), E(j - 1), w);
        negate(f);
        morvel_float_mul(E(j - 1), T(kCos), E(j - 1), w);
      }
      if (want_v) rotate(V, n, j, p - 1);
    }
  }

  // Case 2: split at a negligible s(k-1).
  void split(int64_t k, int64_t p) const {
    uint64_t *f = T(kF);
    copy_number(f, E(k - 1), w);
    clear(E(k - 1), w);
    for (int64_t j = k; j < p; ++j) {
      plane(S(j), f);
      copy_number(S(j), T(kHyp), w);
      morvel_float_mul(f, T(kSin), E(j), w);
      negate(f);
      morvel_float_mul(E(j), T(kCos), E(j), w);
      if (want_u) rotate(U, m, j, k - 1);
    }
  }

  // a = b*c + d*e, the second product formed in q.
  void sum_of_products(uint64_t *a, const uint64_t *b, const uint64_t *c, const uint64_t *d, const uint64_t *e_,
                       bool subtract) const {
    uint64_t *q = T(kTerm);
    morvel_float_mul(a, b, c, w);
    morvel_float_mul(q, d, e_, w);
    if (subtract)
      morvel_float_sub(a, a, q, w);
    else
      morvel_float_add(a, a, q, w);
  }

  // Case 3: one implicit-shift QR step on the block k..p-1.
  void qr_step(int64_t k, int64_t p) const {
    std::memset(step, 0, kStepNumbers * (w + 1) * sizeof(uint64_t));
    uint64_t *scale = Q(kScale), *u = Q(kU), *v = Q(kV), *f = Q(kF3), *g = Q(kG3), *b = Q(kB), *c = Q(kC),
             *shift = Q(kShift), *cs = T(kCos), *sn = T(kSin);
    magnitude(scale, S(p - 1), w);
    for (const uint64_t *candidate : {S(p - 2), E(p - 2), S(k), E(k)}) {
      magnitude(T(kMagA), candidate, w);
      if (morvel_float_lt(scale, T(kMagA), w) == 1) copy_number(scale, T(kMagA), w);
    }
    morvel_float_div(Q(kInv), T(kOne), scale, w);
    morvel_float_mul(Q(kA1), S(p - 1), Q(kInv), w);
    morvel_float_mul(Q(kA2), S(p - 2), Q(kInv), w);
    morvel_float_mul(Q(kD2), E(p - 2), Q(kInv), w);
    morvel_float_mul(Q(kAk), S(k), Q(kInv), w);
    morvel_float_mul(Q(kDk), E(k), Q(kInv), w);
    // b = d2*d2 + (a2 + a1)(a2 - a1), c = (a1*d2)^2
    morvel_float_add(u, Q(kA2), Q(kA1), w);
    morvel_float_sub(v, Q(kA2), Q(kA1), w);
    morvel_float_mul(u, u, v, w);
    morvel_float_mul(b, Q(kD2), Q(kD2), w);
    morvel_float_add(b, b, u, w);
    morvel_float_mul(u, Q(kA1), Q(kD2), w);
    morvel_float_mul(c, u, u, w);
    clear(shift, w);
    if (!is_zero(b) || !is_zero(c)) {
      uint64_t *q = T(kTerm);
      morvel_float_mul(q, b, b, w);
      morvel_float_add(q, q, c, w);
      sqrt(shift, q);
      if (is_negative(b)) negate(shift);
      morvel_float_add(q, b, shift, w);
      morvel_float_div(shift, c, q, w);
    }
    morvel_float_add(u, Q(kAk), Q(kA1), w);
    morvel_float_sub(v, Q(kAk), Q(kA1), w);
    morvel_float_mul(u, u, v, w);
    morvel_float_add(f, u, shift, w);
    morvel_float_mul(g, Q(kAk), Q(kDk), w);
    for (int64_t j = k; j <= p - 2; ++j) {
      plane(f, g);
      if (j != k) copy_number(E(j - 1), T(kHyp), w);
      sum_of_products(f, cs, S(j), sn, E(j), false);
      sum_of_products(E(j), cs, E(j), sn, S(j), true);
      morvel_float_mul(g, sn, S(j + 1), w);
      morvel_float_mul(S(j + 1), cs, S(j + 1), w);
      if (want_v) rotate(V, n, j, j + 1);
      plane(f, g);
      copy_number(S(j), T(kHyp), w);
      sum_of_products(f, cs, E(j), sn, S(j + 1), false);
      sum_of_products(S(j + 1), cs, S(j + 1), sn, E(j), true);
      morvel_float_mul(g, sn, E(j + 1), w);
      morvel_float_mul(E(j + 1), cs, E(j + 1), w);
      if (want_u && j < m - 1) rotate(U, m, j, j + 1);
    }
    copy_number(E(p - 2), f, w);
  }

  // Case 4: s(k) has converged: made nonnegative and moved into its place.
  void converge(int64_t k) const {
    uint64_t *x = S(k);
    if (static_cast<int64_t>(x[0]) <= 0) {
      if (x[0] & sign_bit)
        negate(x);
      else
        clear(x, w);
      if (want_v)
        for (int64_t i = 0; i < n; ++i) negate(V(i, k));
    }
    for (; k < plast; ++k) {
      if (morvel_float_lt(S(k), S(k + 1), w) != 1) break;
      exchange(S(k), S(k + 1), T(kMagA), w);
      if (want_v && k < n - 1)
        for (int64_t i = 0; i < n; ++i) exchange(V(i, k), V(i, k + 1), T(kMagA), w);
      if (want_u && k < m - 1)
        for (int64_t i = 0; i < m; ++i) exchange(U(i, k), U(i, k + 1), T(kMagA), w);
    }
  }

  // The iteration; false when the step bound was reached first.
  bool iterate() const {
    const int64_t p0 = plast + 1, bound = max_qr_steps(p0);
    int64_t qr_steps = 0;
    uint64_t *mag_b = T(kMagB), *mag_c = T(kF);
    for (int64_t p = p0; p > 0;) {
      int64_t k = p - 2;
      for (; k >= 0; --k) {
        magnitude(mag_b, S(k + 1), w);
        magnitude(mag_c, S(k), w);
        if (negligible(E(k), mag_b, mag_c)) {
          E(k)[0] = 0;
          break;
        }
      }
      int kase = 4;
      if (k != p - 2) {
        int64_t h = p - 1;
        for (; h > k; --h) {
          magnitude(mag_b, E(h), w);
          if (h == k + 1)
            clear(mag_c, w);
          else
            magnitude(mag_c, E(h - 1), w);
          if (negligible(S(h), mag_b, mag_c)) {
            S(h)[0] = 0;
            break;
          }
        }
        if (h == k)
          kase = 3;
        else if (h == p - 1)
          kase = 1;
        else {
          kase = 2;
          k = h;
        }
      }
      ++k;
      switch (kase) {
        case 1:
          deflate(k, p);
          break;
        case 2:
          split(k, p);
          break;
        case 3:
          if (++qr_steps > bound) return false;
          qr_step(k, p);
          break;
        default:
          converge(k);
          --p;
      }
    }
    return true;
  }
};

}  // namespace

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const Frame f{"morvel_mex_svd", nlhs, nrhs, prhs};
  f.need_arguments(9, "A, m, n, w, U, s, V, wantU, wantV");
  const uint64_t w = f.run_precision(3, 1, arithmetic_and_square_root);
  const uint64_t m = f.size(1, "m");
  const uint64_t n = f.size(2, "n");
  const bool want_u = f.option(7, "wantU") != 0;
  const bool want_v = f.option(8, "wantV") != 0;
  // Nothing of an empty matrix is read or written.
  const bool empty = m == 0 || n == 0;
  const uint64_t mn = m < n ? m : n, p = empty ? 0 : (m + 1 < n ? m + 1 : n);
  uint64_t *a = f.run(0, "A", m * n, w, "m*n numbers of w+1 words");
  uint64_t *s = f.run(5, "s", p, w, "min(m+1,n) numbers of w+1 words");
  uint64_t *u = want_u ? f.run(4, "U", m * mn, w, "m*min(m,n) numbers of w+1 words") : nullptr;
  uint64_t *v = want_v ? f.run(6, "V", empty ? 0 : n * n, w, "n*n numbers of w+1 words") : nullptr;
  f.apart(5, "s", 0, "A");
  if (want_u) {
    f.apart(4, "U", 0, "A");
    f.apart(4, "U", 5, "s");
  }
  if (want_v) {
    f.apart(6, "V", 0, "A");
    f.apart(6, "V", 5, "s");
    if (want_u) f.apart(6, "V", 4, "U");
  }
  if (empty) return;

  const int64_t W = static_cast<int64_t>(w), M = static_cast<int64_t>(m), N = static_cast<int64_t>(n);
  const int64_t numbers = N + M + kTemporaries + kStepNumbers, root_words = 4 * W + 8;
  uint64_t *block = scratch(f, static_cast<uint64_t>(numbers * (W + 1) + 2 * root_words));
  uint64_t *e = block, *acc = nth(e, N, W), *temporaries = nth(acc, M, W), *step = nth(temporaries, kTemporaries, W),
           *roots = nth(step, kStepNumbers, W);
  const Svd svd{M,
                N,
                W,
                static_cast<int64_t>(mn),
                M - 1 < N ? M - 1 : N,
                std::max<int64_t>(0, std::min(N - 2, M)),
                static_cast<int64_t>(p) - 1,
                RowMajor{a, N, W},
                RowMajor{u, static_cast<int64_t>(mn), W},
                RowMajor{v, N, W},
                want_u,
                want_v,
                s,
                e,
                acc,
                temporaries,
                step,
                roots,
                roots + root_words};
  set_one(svd.T(kOne), w);
  svd.T(kEps)[0] = one_exponent - 64 * w;  // 2^(-64w)
  svd.reduce();
  if (want_u) svd.generate_u();
  if (want_v) svd.generate_v();
  const bool converged = svd.iterate();
  std::free(block);
  if (!converged)
    f.fail("noconvergence",
           "the singular value iteration did not converge within %lld QR steps; s, U and V hold the values reached",
           static_cast<long long>(max_qr_steps(static_cast<int64_t>(p))));
}
