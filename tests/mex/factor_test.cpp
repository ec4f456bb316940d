// The QR and singular value gateways in our MEX host: morvel_mex_qr and
// morvel_mex_svd. Worked cases, the factors checked by their mathematics in
// MPFR (A = Q R with Q'Q = I and R upper triangular; A = U diag(s) V' with
// U'U = I, V'V = I and the singular values of an MPFR Jacobi iteration) on
// matrices of several shapes and conditions, results that do not depend on
// what the caller's factor arrays held, argument errors. Their words are held
// by the gateway records (tests/flavours).
#include <cstdio>

#include "tests/mex/linalg.h"

using namespace linalg;
using lvtest::hex;

namespace {

constexpr uint64_t kSign = lvtest::kSign;

// ---- the gateways, on word vectors --------------------------------------------

struct QrResult {
  Words A, Q, R;
};

QrResult qr(const Words &A, int64_t m, int64_t n, int64_t w, double want_q = 1, double want_r = 1,
            const Words &q_in = {}, const Words &r_in = {}) {
  const int64_t mn = std::min(m, n);
  Array a = words(A), am = dbl(m), an = dbl(n), aw = dbl(w), q = q_in.empty() ? zeros(m * n * (w + 1)) : words(q_in),
        r = r_in.empty() ? zeros(mn * n * (w + 1)) : words(r_in), fq = dbl(want_q), fr = dbl(want_r);
  run("morvel_mex_qr", {a.get(), am.get(), an.get(), aw.get(), q.get(), r.get(), fq.get(), fr.get()});
  return {read(a), read(q), read(r)};
}

struct SvdResult {
  Words U, s, V;
};

Result svd_call(const Words &A, int64_t m, int64_t n, int64_t w, SvdResult &out, double want_u = 1, double want_v = 1) {
  const int64_t mn = std::min(m, n), p = std::min(m + 1, n);
  if (out.U.empty()) out.U.assign(m * mn * (w + 1), 0);
  if (out.s.empty()) out.s.assign(p * (w + 1), 0);
  if (out.V.empty()) out.V.assign(n * n * (w + 1), 0);
  Array a = words(A), am = dbl(m), an = dbl(n), aw = dbl(w), u = words(out.U), s = words(out.s), v = words(out.V),
        fu = dbl(want_u), fv = dbl(want_v);
  Result r =
      call("morvel_mex_svd", 0, {a.get(), am.get(), an.get(), aw.get(), u.get(), s.get(), v.get(), fu.get(), fv.get()});
  out = {read(u), read(s), read(v)};
  return r;
}

SvdResult svd(const Words &A, int64_t m, int64_t n, int64_t w, double want_u = 1, double want_v = 1,
              SvdResult out = {}) {
  const Result r = svd_call(A, m, n, w, out, want_u, want_v);
  EXPECT_EQ(r.status, 0) << r.identifier << " " << r.message;
  return out;
}

// ---- QR ---------------------------------------------------------------------------

TEST(Qr, WorkedCases) {
  const int64_t w = 2;
  {
    const QrResult r = qr(run_of({3, 4}, w), 2, 1, w);
    expect_values(r.A, {"1.6", "0.8"}, w, 4, "A");
    expect_values(r.R, {"-5"}, w, 4, "R");
    expect_values(r.Q, {"-0.6", "-0.8"}, w, 4, "Q");
  }
  {  // the -0 exact: +0 plus a negative multiple of +0
    const QrResult r = qr(run_of({1, 0}, w), 2, 1, w);
    expect_values(r.R, {"-1"}, w, 4, "R");
    expect_values(r.Q, {"-1"}, w, 4, "Q");
    EXPECT_EQ(r.Q[w + 1], kSign);
  }
  {  // a negative leading element: the norm is -5 in the step
    const QrResult r = qr(run_of({-3, 4}, w), 2, 1, w);
    expect_values(r.R, {"5"}, w, 4, "R");
    expect_values(r.Q, {"-0.6", "0.8"}, w, 4, "Q");
  }
  {  // a zero column: no reflection, its diagonal of R is -0, the column unchanged
    const Words A = run_of({0, 1, 0, 2}, w);
    const QrResult r = qr(A, 2, 2, w);
    EXPECT_EQ(r.R[0], kSign);
    EXPECT_EQ(number_at(r.A, 0, w), number_at(A, 0, w));
    EXPECT_EQ(number_at(r.A, 2, w), number_at(A, 2, w));
    EXPECT_TRUE(all_clear(num(r.R, 2, w), w));  // below R's diagonal: +0, every word
  }
}

TEST(Qr, OptionFlagsAndPackedForm) {
  const int64_t w = 2;
  lvtest::Rng rng(1709);
  const Words A = random_matrix(rng, 3, 3, w);
  const QrResult both = qr(A, 3, 3, w);
  const Words marked_q = read(marked(9 * (w + 1))), marked_r = read(marked(9 * (w + 1)));
  // wantQ = 0.5 is no: Q untouched, the rest as with Q.
  const QrResult no_q = qr(A, 3, 3, w, 0.5, 1, marked_q);
  EXPECT_EQ(no_q.Q, marked_q);
  EXPECT_EQ(no_q.R, both.R);
  EXPECT_EQ(no_q.A, both.A);
  // wantR = 0: R untouched; A holds R on and above its diagonal.
  const QrResult packed = qr(A, 3, 3, w, -1, 0, {}, marked_r);
  EXPECT_EQ(packed.R, marked_r);
  EXPECT_EQ(packed.Q, both.Q);
  for (int64_t i = 0; i < 3; ++i)
    for (int64_t j = 0; j < 3; ++j)
      EXPECT_EQ(number_at(packed.A, i * 3 + j, w), number_at(i <= j ? both.R : both.A, i * 3 + j, w)) << i << j;
}

TEST(Qr, EmptyMatrixWritesNothing) {
  const int64_t w = 2;
  for (auto [m, n] : {std::pair<int64_t, int64_t>{0, 3}, {3, 0}}) {
    const Words q = read(marked(9 * (w + 1))), r = read(marked(9 * (w + 1)));
    const QrResult got = qr({}, m, n, w, 1, 1, q, r);
    EXPECT_EQ(got.Q, q);
    EXPECT_EQ(got.R, r);
  }
}

// A = Q R, Q'Q = I over Q's first min(m, n) columns, R upper triangular, for
// m > n, m = n and m < n and matrices of each kind. Householder QR is
// backward stable: column by column A - Q R <= c m n u |A| and
// |Q'Q - I| <= c m n u, u = 2^(-64w); within 4n units of max |A| and 4m
// units (measured at most 1.6 n and 1.6 m). Q does not depend on what the
// caller's array held, also where m < n leaves columns of it to be reflected.
TEST(Qr, AgainstMpfr) {
  lvtest::Rng rng(1711);
  double worst_residual = 0, worst_orthogonality = 0;
  const auto check = [&](const Words &A, int64_t m, int64_t n, int64_t w, Kind) {
    const int64_t mn = std::min(m, n);
    const QrResult r = qr(A, m, n, w);
    EXPECT_EQ(qr(A, m, n, w, 1, 1, read(marked(m * n * (w + 1)))).Q, r.Q);
    for (int64_t i = 1; i < mn; ++i)
      for (int64_t j = 0; j < i; ++j) EXPECT_TRUE(all_clear(num(r.R, i * n + j, w), w));
    const mpfr_prec_t prec = oracle_bits(w);
    MpMat a(m, n, prec), q(m, mn, prec), rr(mn, n, prec), qr_(m, n, prec), qtq(mn, mn, prec), id(mn, mn, prec);
    load(a, A, w);
    load(q, r.Q, w, n);
    load(rr, r.R, w);
    multiply(qr_, q, false, rr, false);
    multiply(qtq, q, true, q, false);
    set_identity(id);
    const double residual = max_diff_units(qr_, a, w) / max_abs(a), orthogonality = max_diff_units(qtq, id, w);
    EXPECT_LE(residual, 4.0 * n);
    EXPECT_LE(orthogonality, 4.0 * m);
    worst_residual = std::max(worst_residual, residual / n);
    worst_orthogonality = std::max(worst_orthogonality, orthogonality / m);
  };
  for_each_matrix(rng, {{7, 4}, {5, 5}, {3, 6}, {4, 1}, {2, 4}, {1, 1}},
                  {Kind::random, Kind::graded, Kind::hilbert, Kind::dependent}, check);
  std::printf("QR: |A - QR| at most %.2f n units of max |A|, |Q'Q - I| at most %.2f m units\n", worst_residual,
              worst_orthogonality);
}

// ---- singular value decomposition --------------------------------------------------

TEST(Svd, WorkedCases) {
  const int64_t w = 2;
  {  // 1 x 1: the negative element made positive, V negated
    const SvdResult r = svd(run_of({-2}, w), 1, 1, w);
    EXPECT_EQ(r.s, run_of({2}, w));
    EXPECT_EQ(r.U, run_of({1}, w));
    EXPECT_EQ(r.V, run_of({-1}, w));
  }
  {  // a column: one column reflection
    const SvdResult r = svd(run_of({3, 4}, w), 2, 1, w);
    expect_values(r.s, {"5"}, w, 4, "s");
    expect_values(r.U, {"-0.6", "-0.8"}, w, 4, "U");
    expect_values(r.V, {"-1"}, w, 4, "V");
  }
  {  // a row: no reflection, one deflation, two convergences
    const SvdResult r = svd(run_of({3, 4}, w), 1, 2, w);
    expect_values(r.s, {"5", "0"}, w, 4, "s");
    expect_values(r.U, {"1"}, w, 4, "U");
    expect_values(r.V, {"0.6", "0.8", "0.8", "-0.6"}, w, 4, "V");
  }
  {  // diag(3, 4): the ordering exchanges both columns of U and V
    const SvdResult r = svd(run_of({3, 0, 0, 4}, w), 2, 2, w);
    expect_values(r.s, {"4", "3"}, w, 4, "s");
    expect_values(r.U, {"0", "-1", "1", "0"}, w, 4, "U");
    expect_values(r.V, {"0", "-1", "1", "0"}, w, 4, "V");
  }
  {  // a zero first column: a split, then the ordering
    const SvdResult r = svd(run_of({0, 1, 0, 2}, w), 2, 2, w);
    expect_values(r.s, {"sqrt5", "0"}, w, 8, "s");
    EXPECT_TRUE(all_clear(num(r.s, 1, w), w));
    expect_values(r.U, {"1/sqrt5", "2/sqrt5", "2/sqrt5", "-1/sqrt5"}, w, 8, "U");
    expect_values(r.V, {"0", "-1", "1", "0"}, w, 4, "V");
  }
  {  // the zero matrix: every value +0, U and V the identity up to signs
    const SvdResult r = svd(Words(3 * 2 * (w + 1)), 3, 2, w);
    EXPECT_TRUE(all_clear(num(r.s, 0, w), w) && all_clear(num(r.s, 1, w), w));
    for (int64_t k = 0; k < 4; ++k) EXPECT_EQ(std::fabs(value(r.V, k, w)), k % 3 == 0 ? 1 : 0) << k;
  }
}

TEST(Svd, FlagsLeaveUnwantedFactorsAlone) {
  const int64_t w = 2;
  lvtest::Rng rng(1712);
  const Words A = random_matrix(rng, 4, 3, w);
  const SvdResult both = svd(A, 4, 3, w);
  for (auto [fu, fv] : {std::pair<double, double>{0, 1}, {1, 0.5}, {-0.5, 0}}) {
    SvdResult dirty{read(marked(12 * (w + 1))), {}, read(marked(9 * (w + 1)))};
    const SvdResult got = svd(A, 4, 3, w, fu, fv, dirty);
    EXPECT_EQ(got.s, both.s);
    EXPECT_EQ(got.U, std::fabs(fu) >= 1 ? both.U : dirty.U);
    EXPECT_EQ(got.V, std::fabs(fv) >= 1 ? both.V : dirty.V);
  }
}

TEST(Svd, EmptyMatrixTouchesNothing) {
  const int64_t w = 2;
  for (auto [m, n] : {std::pair<int64_t, int64_t>{0, 3}, {3, 0}}) {
    SvdResult dirty{read(marked(9 * (w + 1))), read(marked(4 * (w + 1))), read(marked(9 * (w + 1)))};
    Array a = zeros(0), am = dbl(m), an = dbl(n), aw = dbl(w), u = words(dirty.U), s = words(dirty.s),
          v = words(dirty.V), one = dbl(1);
    run("morvel_mex_svd", {a.get(), am.get(), an.get(), aw.get(), u.get(), s.get(), v.get(), one.get(), one.get()});
    EXPECT_EQ(read(u), dirty.U);
    EXPECT_EQ(read(s), dirty.s);
    EXPECT_EQ(read(v), dirty.V);
  }
}

// A - U diag(s) V' in units of max |A| and V'V - I in units (for m < n the
// last value, 0, and V's last columns take no part in the product).
std::pair<double, double> svd_errors(const Words &A, int64_t m, int64_t n, int64_t w, const Words &U, const Words &s,
                                     const Words &V) {
  const int64_t mn = std::min(m, n);
  const mpfr_prec_t prec = oracle_bits(w);
  MpMat a(m, n, prec), us(m, mn, prec), vt(mn, n, prec), usv(m, n, prec), v(n, n, prec), vtv(n, n, prec),
      id(n, n, prec);
  load(a, A, w);
  load(v, V, w);
  lvtest::Mp x(prec);
  for (int64_t i = 0; i < m; ++i)
    for (int64_t j = 0; j < mn; ++j) {
      lvtest::to_mpfr(us(i, j), num(U, i * mn + j, w), w);
      lvtest::to_mpfr(x, num(s, j, w), w);
      mpfr_mul(us(i, j), us(i, j), x, MPFR_RNDN);
    }
  for (int64_t i = 0; i < mn; ++i)
    for (int64_t j = 0; j < n; ++j) mpfr_set(vt(i, j), v(j, i), MPFR_RNDN);
  multiply(usv, us, false, vt, false);
  multiply(vtv, v, true, v, false);
  set_identity(id);
  return {max_diff_units(usv, a, w) / max_abs(a), max_diff_units(vtv, id, w)};
}

// The singular values of an m x n run, descending, into sv (min(m,n) x 1):
// one-sided Jacobi rotations in MPFR until the columns are orthogonal.
void jacobi_singular_values(MpMat &sv, const Words &A, int64_t m, int64_t n, int64_t w, mpfr_prec_t prec) {
  const bool wide = m < n;
  const int64_t rows = wide ? n : m, cols = wide ? m : n;
  MpMat a(rows, cols, prec);
  for (int64_t i = 0; i < m; ++i)
    for (int64_t j = 0; j < n; ++j) lvtest::to_mpfr(wide ? a(j, i) : a(i, j), num(A, i * n + j, w), w);
  lvtest::Mp alpha(prec), beta(prec), gamma(prec), zeta(prec), t(prec), c(prec), s(prec), x(prec), y(prec), tol(prec),
      one(prec);
  mpfr_set_ui(one, 1, MPFR_RNDN);
  for (bool rotated = true; rotated;) {
    rotated = false;
    for (int64_t i = 0; i < cols; ++i)
      for (int64_t j = i + 1; j < cols; ++j) {
        mpfr_set_zero(alpha, 1);
        mpfr_set_zero(beta, 1);
        mpfr_set_zero(gamma, 1);
        for (int64_t k = 0; k < rows; ++k) {
          mpfr_fma(alpha, a(k, i), a(k, i), alpha, MPFR_RNDN);
          mpfr_fma(beta, a(k, j), a(k, j), beta, MPFR_RNDN);
          mpfr_fma(gamma, a(k, i), a(k, j), gamma, MPFR_RNDN);
        }
        mpfr_mul(tol, alpha, beta, MPFR_RNDN);
        mpfr_sqrt(tol, tol, MPFR_RNDN);
        mpfr_mul_2si(tol, tol, 16 - static_cast<long>(prec), MPFR_RNDN);
        if (mpfr_cmpabs(gamma, tol) <= 0) continue;
        rotated = true;
        // zeta = (beta - alpha) / (2 gamma); t = sign(zeta) / (|zeta| + hypot(zeta, 1))
        mpfr_sub(zeta, beta, alpha, MPFR_RNDN);
        mpfr_div(zeta, zeta, gamma, MPFR_RNDN);
        mpfr_div_2ui(zeta, zeta, 1, MPFR_RNDN);
        mpfr_hypot(t, zeta, one, MPFR_RNDN);
        mpfr_abs(x, zeta, MPFR_RNDN);
        mpfr_add(t, t, x, MPFR_RNDN);
        mpfr_ui_div(t, 1, t, MPFR_RNDN);
        if (mpfr_sgn(zeta.get()) < 0) mpfr_neg(t, t, MPFR_RNDN);
        mpfr_hypot(c, t, one, MPFR_RNDN);
        mpfr_ui_div(c, 1, c, MPFR_RNDN);
        mpfr_mul(s, c, t, MPFR_RNDN);
        for (int64_t k = 0; k < rows; ++k) {
          mpfr_mul(x, c, a(k, i), MPFR_RNDN);
          mpfr_mul(y, s, a(k, j), MPFR_RNDN);
          mpfr_sub(x, x, y, MPFR_RNDN);  // c a_i - s a_j
          mpfr_mul(y, s, a(k, i), MPFR_RNDN);
          mpfr_fma(y, c, a(k, j), y, MPFR_RNDN);  // s a_i + c a_j
          mpfr_set(a(k, i), x, MPFR_RNDN);
          mpfr_set(a(k, j), y, MPFR_RNDN);
        }
      }
  }
  for (int64_t j = 0; j < cols; ++j) {
    mpfr_set_zero(sv(j, 0), 1);
    for (int64_t k = 0; k < rows; ++k) mpfr_fma(sv(j, 0), a(k, j), a(k, j), sv(j, 0), MPFR_RNDN);
    mpfr_sqrt(sv(j, 0), sv(j, 0), MPFR_RNDN);
  }
  for (int64_t i = 0; i < cols; ++i)
    for (int64_t j = i + 1; j < cols; ++j)
      if (mpfr_cmp(sv(j, 0), sv(i, 0)) > 0) mpfr_swap(sv(i, 0), sv(j, 0));
}

// Singular values nonnegative, descending and equal to MPFR's within 10k
// units of the largest (k = max(m, n): the backward error of the reduction
// and the rotations, c k u ||A||, moves each value by no more than that);
// A = U S V' within 10k units of max |A|, U'U = I and V'V = I within 10k
// units; for m > n, m = n and m < n (where V has columns that no row
// reflection reaches) and matrices of each kind. The results do not depend on
// what the caller's U and V held. Measured at most 4k, 6k, 3k and 4k.
TEST(Svd, AgainstMpfr) {
  lvtest::Rng rng(1714);
  double worst[4] = {0, 0, 0, 0};
  const auto check = [&](const Words &A, int64_t m, int64_t n, int64_t w, Kind) {
    const int64_t mn = std::min(m, n), p = std::min(m + 1, n);
    const SvdResult r = svd(A, m, n, w);
    const SvdResult dirty = svd(
        A, m, n, w, 1, 1, {read(marked(m * mn * (w + 1))), read(marked(p * (w + 1))), read(marked(n * n * (w + 1)))});
    EXPECT_EQ(dirty.U, r.U);
    EXPECT_EQ(dirty.s, r.s);
    EXPECT_EQ(dirty.V, r.V);
    const mpfr_prec_t prec = oracle_bits(w);
    MpMat s(p, 1, prec);
    load(s, r.s, w);
    for (int64_t k = 0; k < p; ++k) {
      EXPECT_EQ(r.s[k * (w + 1)] & kSign, 0u) << k;
      if (k > 0) {
        EXPECT_LE(mpfr_cmp(s(k, 0), s(k - 1, 0)), 0) << k;
      }
    }
    if (m < n) {
      EXPECT_TRUE(all_clear(num(r.s, m, w), w));
    }
    // Against the oracle, in units of the largest value.
    MpMat sv(mn, 1, prec), got(mn, 1, prec);
    jacobi_singular_values(sv, A, m, n, w, prec);
    for (int64_t k = 0; k < mn; ++k) mpfr_set(got(k, 0), s(k, 0), MPFR_RNDN);
    const double values = max_diff_units(got, sv, w) / max_abs(sv);
    const double k = static_cast<double>(std::max(m, n));
    EXPECT_LE(values, 10 * k);
    // A = U diag(s) V' over the first mn columns, U'U = I, V'V = I.
    const auto [residual, v_orth] = svd_errors(A, m, n, w, r.U, r.s, r.V);
    MpMat u(m, mn, prec), utu(mn, mn, prec), id_mn(mn, mn, prec);
    load(u, r.U, w);
    multiply(utu, u, true, u, false);
    set_identity(id_mn);
    const double u_orth = max_diff_units(utu, id_mn, w);
    EXPECT_LE(residual, 10 * k);
    EXPECT_LE(u_orth, 10 * k);
    EXPECT_LE(v_orth, 10 * k);
    const double seen[] = {values, residual, u_orth, v_orth};
    for (int i = 0; i < 4; ++i) worst[i] = std::max(worst[i], seen[i] / k);
  };
  for_each_matrix(rng, {{7, 4}, {5, 5}, {3, 6}, {5, 2}, {2, 4}, {1, 3}, {1, 1}},
                  {Kind::random, Kind::graded, Kind::hilbert, Kind::dependent}, check);
  std::printf("SVD, in k units: |s - s_MPFR| %.2f, |A - USV'| %.2f, |U'U - I| %.2f, |V'V - I| %.2f\n", worst[0],
              worst[1], worst[2], worst[3]);
}

TEST(Svd, RankDeficientMatrix) {
  lvtest::Rng rng(1717);
  const int64_t m = 5, n = 3, w = 2;
  // Column 2 = column 0 + column 1, exactly (the additions are exact for these values).
  std::vector<double> a;
  for (int64_t i = 0; i < m; ++i) {
    const double x = static_cast<double>(rng() % 64) - 32, y = static_cast<double>(rng() % 64) - 32;
    a.insert(a.end(), {x, y, x + y});
  }
  const SvdResult r = svd(run_of(a, w), m, n, w);
  const double largest = value(r.s, 0, w);
  EXPECT_GT(value(r.s, 1, w), 1e-3 * largest);
  EXPECT_LE(units_from(num(r.s, 2, w), "0", w), 64 * largest);
}

// An infinite element ends the iteration within its bound, with or without
// convergence: the call returns (a child process stands in for the MATLAB
// session, killed if it hangs).
TEST(Svd, InfiniteInputReturns) {
  const int64_t w = 2;
  Words A = run_of({1, 2, 3, 4, 5, 6, 7, 8, 9}, w);
  for (int64_t k : {0, 4, 8}) {
    Words B = A;
    num(B, k, w)[0] = lvtest::kInf | (k == 4 ? kSign : 0);
    SvdResult out;
    const lvtest::ChildResult r = lvtest::run_in_child(
        [&] {
          const Result res = svd_call(B, 3, 3, w, out);
          std::printf("%d %s", res.status, res.identifier.c_str());
        },
        20);
    EXPECT_TRUE(r.exited) << "element " << k << ": still running after 20 s";
    EXPECT_TRUE(r.out == "0 " || r.out == "1 lumval:morvel_mex_svd:noconvergence") << r.out;
  }
}

// The bound reached (a build that allows no QR step): the values reached so
// far stay in place and the call raises a MATLAB error.
TEST(Svd, BoundReachedIsAnError) {
  const int64_t m = 3, n = 3, w = 2;
  lvtest::Rng rng(1718);
  const Words A = random_matrix(rng, m, n, w);
  Array a = words(A), am = dbl(m), an = dbl(n), aw = dbl(w), u = marked(9 * (w + 1)), s = marked(3 * (w + 1)),
        v = marked(9 * (w + 1)), one = dbl(1);
  const Words s_before = read(s);
  const Result r = call("test/svd_no_steps", 0,
                        {a.get(), am.get(), an.get(), aw.get(), u.get(), s.get(), v.get(), one.get(), one.get()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.identifier, "lumval:morvel_mex_svd:noconvergence");
  EXPECT_EQ(r.message,
            "the singular value iteration did not converge within 0 QR steps; s, U and V hold the values reached");
  EXPECT_NE(read(s), s_before);
  // The same call converges in the gateway itself.
  SvdResult out;
  EXPECT_EQ(svd_call(A, m, n, w, out).status, 0);
}

TEST(Factorisations, FailedAllocationIsAnError) {
  LUMVAL_SKIP_UNDER_ASAN();
  const int64_t w = 2, n = 20000;  // scratch of about 480 KB
  Array A = zeros(n * (w + 1)), am = dbl(1), an = dbl(n), aw = dbl(w), q = zeros(n * (w + 1)), r = zeros(n * (w + 1)),
        s = zeros(2 * (w + 1)), v = zeros(1), one = dbl(1), zero = dbl(0);
  EXPECT_EQ(call_short_of_memory("morvel_mex_qr",
                                 {A.get(), am.get(), an.get(), aw.get(), q.get(), r.get(), one.get(), one.get()}),
            "1 lumval:morvel_mex_qr:memory");
  EXPECT_EQ(call_short_of_memory("morvel_mex_svd", {A.get(), am.get(), an.get(), aw.get(), q.get(), s.get(), v.get(),
                                                    one.get(), zero.get()}),
            "1 lumval:morvel_mex_svd:memory");
}

TEST(Factorisations, ArgumentErrors) {
  // 3 x 2 at w = 2: A and Q 18 words, R 12, U 18, s 9, V 12
  const Refusal calls[] = {
      // QR: A, m, n, w, Q, R, wantQ, wantR
      {"morvel_mex_qr", [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(18), zeros(12), dbl(1)); }, -1, -1,
       "lumval:morvel_mex_qr:nrhs", "morvel_mex_qr needs 8 arguments (A, m, n, w, Q, R, wantQ, wantR), got 7"},
      {"morvel_mex_qr", [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(17), zeros(12), dbl(1), dbl(1)); },
       -1, -1, "lumval:morvel_mex_qr:size",
       "argument 5 (Q) must hold at least 18 words of 64 bits (m*n numbers of w+1 words); it holds 17 words"},
      {"morvel_mex_qr", [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(18), zeros(11), dbl(0), dbl(1)); },
       -1, -1, "lumval:morvel_mex_qr:size",
       "argument 6 (R) must hold at least 12 words of 64 bits (min(m,n)*n numbers of w+1 words); it holds 11 words"},
      {"morvel_mex_qr", [] { return args(zeros(17), dbl(3), dbl(2), dbl(2), zeros(0), zeros(0), dbl(0), dbl(0)); }, -1,
       -1, "lumval:morvel_mex_qr:size",
       "argument 1 (A) must hold at least 18 words of 64 bits (m*n numbers of w+1 words); it holds 17 words"},
      {"morvel_mex_qr",
       [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(18), zeros(12), make(mxhost_cell, 1, 1), dbl(1)); },
       -1, -1, "lumval:morvel_mex_qr:class", "argument 7 (wantQ) must be a full numeric, char or logical array"},
      {"morvel_mex_qr", [] { return args(zeros(18), dbl(3), dbl(2), dbl(0), zeros(18), zeros(12), dbl(1), dbl(1)); },
       -1, -1, "lumval:morvel_mex_qr:precision", "argument 4 (w) must be a precision from 1 to 18503, got 0"},
      {"morvel_mex_qr", [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(9), dbl(0), dbl(1)); }, 0, 5,
       "lumval:morvel_mex_qr:overlap", "arguments 6 (R) and 1 (A) must not share storage"},
      // SVD: A, m, n, w, U, s, V, wantU, wantV
      {"morvel_mex_svd", [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(18), zeros(9), zeros(12), dbl(1)); },
       -1, -1, "lumval:morvel_mex_svd:nrhs",
       "morvel_mex_svd needs 9 arguments (A, m, n, w, U, s, V, wantU, wantV), got 8"},
      {"morvel_mex_svd",
       [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(17), zeros(9), zeros(12), dbl(1), dbl(0)); }, -1, -1,
       "lumval:morvel_mex_svd:size",
       "argument 5 (U) must hold at least 18 words of 64 bits (m*min(m,n) numbers of w+1 words); it holds 17 words"},
      {"morvel_mex_svd",
       [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(0), zeros(5), zeros(0), dbl(0), dbl(0)); }, -1, -1,
       "lumval:morvel_mex_svd:size",
       "argument 6 (s) must hold at least 6 words of 64 bits (min(m+1,n) numbers of w+1 words); it holds 5 words"},
      {"morvel_mex_svd",
       [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(0), zeros(9), zeros(11), dbl(0), dbl(1)); }, -1, -1,
       "lumval:morvel_mex_svd:size",
       "argument 7 (V) must hold at least 12 words of 64 bits (n*n numbers of w+1 words); it holds 11 words"},
      {"morvel_mex_svd",
       [] { return args(zeros(18), dbl(2147483648.0), dbl(2), dbl(2), zeros(0), zeros(9), zeros(0), dbl(0), dbl(0)); },
       -1, -1, "lumval:morvel_mex_svd:size", "argument 2 (m) must be a size below 2^31, got 2147483648"},
      {"morvel_mex_svd",
       [] { return args(zeros(18), dbl(3), dbl(2), dbl(1e6), zeros(0), zeros(9), zeros(0), dbl(0), dbl(0)); }, -1, -1,
       "lumval:morvel_mex_svd:precision",
       "argument 4 (w) must be a precision from 1 to 18503, got 1000000: a larger one needs more than the 1024 KiB "
       "of stack a gateway call may take"},
      {"morvel_mex_svd", [] { return args(zeros(18), dbl(3), dbl(2), dbl(2), zeros(9), zeros(0), dbl(1), dbl(0)); }, 0,
       4, "lumval:morvel_mex_svd:overlap", "arguments 5 (U) and 1 (A) must not share storage"},
  };
  for (const Refusal &c : calls) expect_refusal(c);
  // An unwanted factor is not looked at: the same storage may stand there.
  Array A = zeros(18), m = dbl(3), n = dbl(2), w = dbl(2), R = zeros(12), one = dbl(1), zero = dbl(0);
  EXPECT_EQ(
      call("morvel_mex_qr", 0, {A.get(), m.get(), n.get(), w.get(), A.get(), R.get(), zero.get(), one.get()}).status,
      0);
}

}  // namespace
