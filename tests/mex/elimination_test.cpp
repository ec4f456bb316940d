// The elimination gateways in our MEX host: morvel_mex_inv,
// morvel_mex_gaussian_elimination, morvel_mex_lu and morvel_mex_det. Worked
// cases, the results checked by their mathematics in MPFR (A X = B,
// A inv(A) = I, P A = L U, det against the eliminated diagonal and an exact
// determinant) on matrices of several sizes and conditions, argument errors.
// Their words are held by the gateway records (tests/flavours).
#include <cstdio>

#include "tests/mex/linalg.h"

using namespace linalg;
using lvtest::hex;

namespace {

// ---- the gateways, on word vectors --------------------------------------------

struct Solved {
  Words M, work;
};

Solved inv(const Words &M, int64_t n, int64_t w, const Words &work_in = {}) {
  Array am = words(M), an = dbl(n), aw = dbl(w), wk = work_in.empty() ? marked(2 * (w + 1)) : words(work_in);
  run("morvel_mex_inv", {am.get(), an.get(), aw.get(), wk.get()});
  return {read(am), read(wk)};
}

Solved gauss(const Words &M, int64_t n, int64_t r, int64_t w, const Words &work_in = {}) {
  Array am = words(M), an = dbl(n), ar = dbl(r), aw = dbl(w),
        wk = work_in.empty() ? marked(2 * (w + 1)) : words(work_in);
  run("morvel_mex_gaussian_elimination", {am.get(), an.get(), ar.get(), aw.get(), wk.get()});
  return {read(am), read(wk)};
}

struct Factored {
  Words A;
  std::vector<int64_t> piv;
  Words work;
};

Factored lu(const Words &A, int64_t m, int64_t n, int64_t w, const Words &work_in = {}) {
  Array aa = words(A), am = dbl(m), an = dbl(n), piv = marked(m), aw = dbl(w),
        wk = work_in.empty() ? marked((m + 2) * (w + 1)) : words(work_in);
  run("morvel_mex_lu", {aa.get(), am.get(), an.get(), piv.get(), aw.get(), wk.get()});
  const Words p = read(piv);
  return {read(aa), std::vector<int64_t>(p.begin(), p.end()), read(wk)};
}

struct Determinant {
  Words A, d;
};

Determinant det(const Words &A, int64_t N, int64_t w) {
  Array aa = words(A), an = dbl(N), aw = dbl(w), d = marked(w + 1);
  run("morvel_mex_det", {aa.get(), an.get(), aw.get(), d.get()});
  return {read(aa), read(d)};
}

// The n x 2n augmented matrix [A junk] of an n x n run A.
Words augmented(const Words &A, int64_t n, int64_t r, int64_t w, const Words &B = {}) {
  const int64_t s = w + 1;
  Words M((n * (n + r)) * s, 0xDEADBEEFDEADBEEFull);
  for (int64_t i = 0; i < n; ++i) {
    std::copy(num(A, i * n, w), num(A, i * n + n, w), num(M, i * (n + r), w));
    if (!B.empty()) std::copy(num(B, i * r, w), num(B, i * r + r, w), num(M, i * (n + r) + n, w));
  }
  return M;
}

Words quotient(const Words &a, const Words &b, int64_t w) {
  Words q(w + 1);
  morvel_float_div(q.data(), a.data(), b.data(), w);
  return q;
}

// ---- inverse and Gaussian elimination --------------------------------------------

TEST(Elimination, OneByOne) {
  const int64_t w = 2;
  const Words a = run_of({-3}, w), one = run_of({1}, w);
  const Words inverted = inv(augmented(a, 1, 1, w), 1, w).M;
  EXPECT_EQ(hex(number_at(inverted, 0, w)), hex(a));
  EXPECT_EQ(hex(number_at(inverted, 1, w)), hex(quotient(one, a, w)));

  Words M = run_of({-3, 1, 7}, w);
  const Words solved = gauss(M, 1, 2, w).M;
  EXPECT_EQ(hex(number_at(solved, 1, w)), hex(quotient(number_at(M, 1, w), a, w)));
  EXPECT_EQ(hex(number_at(solved, 2, w)), hex(quotient(number_at(M, 2, w), a, w)));
}

TEST(Elimination, InverseOfTwoByTwo) {
  const int64_t w = 2;
  const Solved r = inv(augmented(run_of({1, 2, 3, 4}, w), 2, 2, w), 2, w);
  // Rows exchanged: [[3, 4], [0, 2/3]], the zero below the diagonal all words clear.
  EXPECT_EQ(hex(number_at(r.M, 0, w)), hex(run_of({3}, w)));
  EXPECT_EQ(hex(number_at(r.M, 1, w)), hex(run_of({4}, w)));
  EXPECT_TRUE(all_clear(num(r.M, 4, w), w));
  EXPECT_NEAR(value(r.M, 5, w), 2.0 / 3.0, 1e-15);
  const char *expected[] = {"-2", "1", "1.5", "-0.5"};
  const int64_t right[] = {2, 3, 6, 7};
  for (int k = 0; k < 4; ++k) {
    // Within a few units of the last word, below a double's resolution.
    EXPECT_EQ(value(r.M, right[k], w), std::stod(expected[k])) << k;
    EXPECT_LE(units_from(num(r.M, right[k], w), expected[k], w), 8.0) << k;
  }
}

TEST(Elimination, PivotTiesKeepTheUpperRow) {
  const int64_t w = 2;
  // |2| = |-2| below a zero diagonal: the upper of the two rows becomes the pivot.
  const Words ties = gauss(run_of({0, 1, 1, 5, 2, 1, 0, 6, -2, 0, 1, 7}, w), 3, 1, w).M;
  EXPECT_EQ(value(ties, 0, w), 2);
  EXPECT_EQ(value(ties, 1, w), 1);
  // A diagonal equal in magnitude to the candidate stays the pivot.
  const Words kept = gauss(run_of({1, 2, 9, -1, 3, 8}, w), 2, 1, w).M;
  EXPECT_EQ(value(kept, 0, w), 1);
  EXPECT_EQ(value(kept, 1, w), 2);
  EXPECT_EQ(value(kept, 4, w), 5);
}

// Every multiplier of the step is a quotient by zero: infinities, and the
// call completes (their words: the gateway records).
TEST(Elimination, ZeroColumnGivesInfinitiesWithoutAMessage) {
  const int64_t w = 2;
  const Solved r = inv(augmented(run_of({0, 1, 0, 2}, w), 2, 2, w), 2, w);
  EXPECT_EQ(value(r.M, 0, w), 0);  // no exchange
  EXPECT_TRUE(all_clear(num(r.M, 4, w), w));
  int infinite = 0;
  for (int64_t k = 0; k < 8; ++k) infinite += is_infinite(num(r.M, k, w));
  EXPECT_GT(infinite, 0);
}

// Without a right-hand side the matrix is still reduced, to the same words
// as with one and as the determinant's elimination leaves it.
TEST(Elimination, RightHandSideZeroStillTriangularises) {
  const int64_t w = 3;
  lvtest::Rng rng(16);
  const Words A = random_matrix(rng, 3, 3, w), B = random_matrix(rng, 3, 2, w);
  const Solved r = gauss(A, 3, 0, w);
  for (int64_t i = 1; i < 3; ++i)
    for (int64_t j = 0; j < i; ++j) EXPECT_TRUE(all_clear(num(r.M, i * 3 + j, w), w)) << i << "," << j;
  const Words with_b = gauss(augmented(A, 3, 2, w, B), 3, 2, w).M;
  for (int64_t i = 0; i < 3; ++i)
    for (int64_t j = 0; j < 3; ++j) EXPECT_EQ(number_at(r.M, i * 3 + j, w), number_at(with_b, i * 5 + j, w)) << i << j;
  EXPECT_EQ(hex(r.M), hex(det(A, 3, w).A));
}

TEST(Elimination, InverseReplacesADirtyRightHalf) {
  const int64_t w = 2;
  lvtest::Rng rng(3);
  const Words A = random_matrix(rng, 3, 3, w, 2);
  Words clean = augmented(A, 3, 3, w);
  for (int64_t i = 0; i < 3; ++i)
    for (int64_t j = 0; j < 3; ++j) std::fill_n(num(clean, i * 6 + 3 + j, w), w + 1, 0);
  EXPECT_EQ(hex(inv(augmented(A, 3, 3, w), 3, w).M), hex(inv(clean, 3, w).M));
}

TEST(Elimination, EmptyMatrixTouchesNothing) {
  const int64_t w = 2;
  const Words work = read(marked(2 * (w + 1)));
  EXPECT_EQ(inv({}, 0, w, work).work, work);
  EXPECT_EQ(gauss({}, 0, 5, w, work).work, work);
}

// A X - B and A inv(A) - I within the backward error of the elimination:
// with partial pivoting the computed X solves (A + E) X = B with
// ||E||_inf <= c n u ||A||_inf, u = 2^(-64w) the truncation's relative error
// and c a small multiple of the growth of the entries, so
// ||A X - B||_inf <= c n u ||A||_inf ||X||_inf: within n units here (measured
// at most 0.9 n), ill-conditioned and nearly singular matrices included; for
// the well-conditioned kind also within 2n units of B, element by element.
// The inverse is the solution for B = I, word for word.
TEST(Elimination, ResidualsAgainstMpfr) {
  lvtest::Rng rng(8);
  double worst = 0;
  const auto check = [&](const Words &A, int64_t n, int64_t, int64_t w, Kind kind) {
    const int64_t r = 3;
    const Words B = random_matrix(rng, n, r, w);
    Words identity(n * n * (w + 1));
    for (int64_t i = 0; i < n; ++i) num(identity, i * n + i, w)[0] = kOne;
    const Solved inverse = inv(augmented(A, n, n, w), n, w), solved = gauss(augmented(A, n, r, w, B), n, r, w);
    EXPECT_EQ(hex(inverse.M), hex(gauss(augmented(A, n, n, w, identity), n, n, w).M));
    for (int64_t i = 1; i < n; ++i)
      for (int64_t j = 0; j < i; ++j) EXPECT_TRUE(all_clear(num(solved.M, i * (n + r) + j, w), w)) << i << j;
    const mpfr_prec_t prec = oracle_bits(w);
    MpMat a(n, n, prec), x(n, n, prec), ax(n, n, prec), id(n, n, prec);
    load(a, A, w);
    load(x, inverse.M, w, 2 * n, n);
    multiply(ax, a, false, x, false);
    set_identity(id);
    const double inverse_units = inf_norm_units(ax, id, w) / (inf_norm(a) * inf_norm(x));
    MpMat xs(n, r, prec), axs(n, r, prec), b(n, r, prec);
    load(xs, solved.M, w, n + r, n);
    load(b, B, w);
    multiply(axs, a, false, xs, false);
    const double solve_units = inf_norm_units(axs, b, w) / (inf_norm(a) * inf_norm(xs));
    EXPECT_LE(inverse_units, static_cast<double>(n));
    EXPECT_LE(solve_units, static_cast<double>(n));
    if (kind == Kind::dominant) {
      EXPECT_LE(max_diff_units(ax, id, w), 2.0 * n);
      EXPECT_LE(max_diff_units(axs, b, w), 2.0 * n);
    }
    worst = std::max({worst, inverse_units / n, solve_units / n});
  };
  for_each_matrix(rng, {{1, 1}, {2, 2}, {5, 5}, {8, 8}},
                  {Kind::random, Kind::dominant, Kind::graded, Kind::hilbert, Kind::dependent}, check);
  std::printf("|A X - B| / (|A| |X|): at most %.3f n units\n", worst);
}

// The 6 x 6 Hilbert matrix from morvel_mex_hilb's reciprocals 1/1 .. 1/11,
// inverted at w = 4, rounds to its integer inverse.
TEST(Elimination, HilbertInverseRoundsToIntegers) {
  const int64_t n = 6, w = 4;
  Array reciprocals = zeros(11 * (w + 1)), count = dbl(11), precision = dbl(w);
  run("morvel_mex_hilb", {reciprocals.get(), count.get(), precision.get()});
  const Words rec = read(reciprocals);
  Words H(n * n * (w + 1));
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < n; ++j) std::copy_n(num(rec, i + j, w), w + 1, num(H, i * n + j, w));
  const Words M = inv(augmented(H, n, n, w), n, w).M;
  auto binomial = [](int64_t a, int64_t b) {
    double c = 1;
    for (int64_t k = 1; k <= b; ++k) c = c * static_cast<double>(a - b + k) / static_cast<double>(k);
    return c;
  };
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < n; ++j) {
      const double exact = ((i + j) % 2 ? -1.0 : 1.0) * static_cast<double>(i + j + 1) * binomial(n + i, n - j - 1) *
                           binomial(n + j, n - i - 1) * binomial(i + j, i) * binomial(i + j, i);
      const double got = value(M, i * 2 * n + n + j, w);
      EXPECT_EQ(std::nearbyint(got), exact) << i << "," << j;
      EXPECT_NEAR(got, exact, 1e-20 * std::fabs(exact));
    }
}

// ---- LU ----------------------------------------------------------------------------

TEST(Lu, WorkedCases) {
  const int64_t w = 2;
  const Words neg_zero = {lvtest::kSign, 0, 0};
  {  // 1 x 1: the element passes a subtraction of +0; the reciprocal is formed, not used
    const Factored f = lu(run_of({-5}, w), 1, 1, w);
    EXPECT_EQ(f.piv, (std::vector<int64_t>{0}));
    EXPECT_EQ(hex(f.A), hex(run_of({-5}, w)));
    EXPECT_EQ(hex(number_at(f.work, 1, w)), hex(quotient(run_of({1}, w), run_of({-5}, w), w)));
  }
  {  // equal magnitudes: no exchange
    const Factored f = lu(run_of({1, 2, -1, 3}, w), 2, 2, w);
    EXPECT_EQ(f.piv, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(hex(f.A), hex(run_of({1, 2, -1, 5}, w)));
  }
  {  // exchanged; 0 - (+0) is -0, then times 1/2
    const Factored f = lu(run_of({0, 1, 2, 3}, w), 2, 2, w);
    EXPECT_EQ(f.piv, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(hex(number_at(f.A, 0, w)), hex(run_of({2}, w)));
    EXPECT_EQ(hex(number_at(f.A, 1, w)), hex(run_of({3}, w)));
    EXPECT_EQ(number_at(f.A, 2, w)[0], lvtest::kSign);
    EXPECT_EQ(hex(number_at(f.A, 3, w)), hex(run_of({1}, w)));
  }
  {  // the identity: ones stay, every element off the diagonal -0
    const Factored f = lu(run_of({1, 0, 0, 0, 1, 0, 0, 0, 1}, w), 3, 3, w);
    EXPECT_EQ(f.piv, (std::vector<int64_t>{0, 1, 2}));
    for (int64_t k = 0; k < 9; ++k) EXPECT_EQ(number_at(f.A, k, w)[0], k % 4 == 0 ? kOne : lvtest::kSign) << k;
  }
  {  // a column zero from its diagonal down: infinite multipliers and later entries
    const Factored f = lu(run_of({2, 1, 1, 4, 2, 3, 8, 4, 5}, w), 3, 3, w);
    EXPECT_EQ(f.piv, (std::vector<int64_t>{2, 1, 0}));
    EXPECT_TRUE(is_infinite(num(f.A, 7, w)));
    EXPECT_TRUE(is_infinite(num(f.A, 8, w)));
  }
}

TEST(Lu, ShapesAndEmptyMatrices) {
  const int64_t w = 2;
  // m = 0: nothing read or written.
  const Words work = read(marked(2 * (w + 1)));
  const Factored none = lu({}, 0, 3, w, work);
  EXPECT_EQ(none.work, work);
  // n = 0: only the pivot vector.
  const Words work3 = read(marked(5 * (w + 1)));
  const Factored pivots = lu({}, 3, 0, w, work3);
  EXPECT_EQ(pivots.piv, (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(pivots.work, work3);
}

// P A = L U with P the permutation of the pivot vector, L unit lower
// triangular with multipliers of magnitude at most 1 (partial pivoting; the
// truncated reciprocal keeps them there), U upper triangular, for tall, wide
// and square matrices of each kind. The residual stays within the backward
// error of the elimination, |P A - L U| <= c k u |L| |U| with k = min(m, n)
// and u = 2^(-64w): within k units of max |L| |U| (measured at most 0.4 k),
// and for random entries within 2k units element by element.
TEST(Lu, FactorsAgainstMpfr) {
  lvtest::Rng rng(88);
  double worst = 0;
  const auto check = [&](const Words &A, int64_t m, int64_t n, int64_t w, Kind kind) {
    const int64_t k = std::min(m, n);
    const Factored f = lu(A, m, n, w);
    std::vector<int64_t> sorted = f.piv;
    std::sort(sorted.begin(), sorted.end());
    for (int64_t i = 0; i < m; ++i) ASSERT_EQ(sorted[i], i) << "not a permutation";
    const mpfr_prec_t prec = oracle_bits(w);
    MpMat l(m, k, prec), u(k, n, prec), lu_(m, n, prec), pa(m, n, prec), l_abs(m, k, prec), u_abs(k, n, prec),
        bound(m, n, prec);
    for (int64_t i = 0; i < m; ++i)
      for (int64_t j = 0; j < n; ++j) {
        lvtest::to_mpfr(pa(i, j), num(A, f.piv[i] * n + j, w), w);
        if (i > j && j < k) {
          lvtest::to_mpfr(l(i, j), num(f.A, i * n + j, w), w);
          EXPECT_LE(mpfr_cmpabs_ui(l(i, j), 1), 0) << i << "," << j;
        }
        if (i == j) mpfr_set_ui(l(i, j), 1, MPFR_RNDN);
        if (i <= j && i < k) lvtest::to_mpfr(u(i, j), num(f.A, i * n + j, w), w);
      }
    multiply(lu_, l, false, u, false);
    for (int64_t i = 0; i < m; ++i)
      for (int64_t j = 0; j < k; ++j) mpfr_abs(l_abs(i, j), l(i, j), MPFR_RNDN);
    for (int64_t i = 0; i < k; ++i)
      for (int64_t j = 0; j < n; ++j) mpfr_abs(u_abs(i, j), u(i, j), MPFR_RNDN);
    multiply(bound, l_abs, false, u_abs, false);
    const double units = max_diff_units(lu_, pa, w) / max_abs(bound);
    EXPECT_LE(units, static_cast<double>(k));
    if (kind == Kind::random) {
      EXPECT_LE(max_diff_units(lu_, pa, w), 2.0 * k);
    }
    worst = std::max(worst, units / k);
  };
  for_each_matrix(rng, {{8, 8}, {5, 3}, {3, 5}, {1, 3}, {3, 1}, {1, 1}},
                  {Kind::random, Kind::graded, Kind::hilbert, Kind::dependent}, check);
  std::printf("|P A - L U| / |L| |U|: at most %.3f k units\n", worst);
}

// ---- determinant ------------------------------------------------------------------

TEST(Det, WorkedCases) {
  const int64_t w = 2;
  struct Case {
    std::vector<double> a;
    int64_t N;
    uint64_t exponent;  // d's exponent word
  } cases[] = {
      {{}, 0, kOne},                            // empty product
      {{-7}, 1, run_of({-7}, w)[0]},            // 1 x A(0, 0)
      {{-0.0}, 1, lvtest::kSign},               // a zero element: its sign
      {{1, 0, 0, 1}, 2, kOne},                  // identity
      {{0, 1, 1, 0}, 2, kOne | lvtest::kSign},  // one exchange: -1
      {{1, 2, 2, 4}, 2, lvtest::kSign},         // the last diagonal +0 exactly: -0
      {{1, 5, -1, 3}, 2, run_of({8}, w)[0]},    // equal magnitudes, no exchange: 8
  };
  for (const Case &c : cases) {
    const Determinant d = det(run_of(c.a, w), c.N, w);
    EXPECT_EQ(d.d[0], c.exponent) << hex(d.d);
  }
  // [[1, 2], [3, 4]]: one exchange, the multiplier 1/3 truncated; -2 within a few units.
  EXPECT_EQ(morvel_float_lvtod(det(run_of({1, 2, 3, 4}, w), 2, w).d.data()), -2.0);
}

TEST(Det, SingularStepClearsEveryWordAndLeavesA) {
  const int64_t w = 2;
  const Words A = run_of({0, 1, 2, 0, 3, 4, 0, 5, 6}, w);
  const Determinant d = det(A, 3, w);
  EXPECT_TRUE(all_clear(d.d.data(), w));
  EXPECT_EQ(d.A, A);
  // After a full elimination everything below the diagonal is +0, all words clear.
  const Determinant full = det(run_of({2, 1, 1, 4, 3, 3, 8, 7, 9}, w), 3, w);
  for (int64_t k : {3, 6, 7}) EXPECT_TRUE(all_clear(num(full.A, k, w), w)) << k;
  EXPECT_EQ(morvel_float_lvtod(full.d.data()), 4.0);
}

// d is the product of the diagonal that the elimination leaves (N truncated
// products: within N units of it), and that elimination is the one the
// Gaussian elimination gateway leaves, word for word. For the matrices with
// 2 added on the diagonal (well conditioned: the relative error of a
// determinant grows with the condition), d is within 4N units of an
// elimination carried out in MPFR at three times the working precision
// (measured at most 1.6N).
TEST(Det, AgainstMpfr) {
  lvtest::Rng rng(888);
  double worst = 0;
  const auto check = [&](const Words &A, int64_t n, int64_t, int64_t w, Kind kind) {
    const Determinant got = det(A, n, w);
    EXPECT_EQ(hex(got.A), hex(gauss(A, n, 0, w).M));
    const mpfr_prec_t prec = oracle_bits(w);
    MpMat a(n, n, prec);
    load(a, A, w);
    lvtest::Mp exact(prec), t(prec), d(prec), diagonal(prec);
    mpfr_set_ui(exact, 1, MPFR_RNDN);
    mpfr_set_ui(diagonal, 1, MPFR_RNDN);
    for (int64_t k = 0; k < n; ++k) {
      int64_t p = k;
      for (int64_t j = k + 1; j < n; ++j)
        if (mpfr_cmpabs(a(j, k), a(p, k)) > 0) p = j;
      if (p != k) {
        for (int64_t c = 0; c < n; ++c) mpfr_swap(a(k, c), a(p, c));
        mpfr_neg(exact, exact, MPFR_RNDN);
      }
      for (int64_t j = k + 1; j < n; ++j) {
        mpfr_div(t, a(j, k), a(k, k), MPFR_RNDN);
        for (int64_t c = k; c < n; ++c) {
          mpfr_mul(d, t, a(k, c), MPFR_RNDN);
          mpfr_sub(a(j, c), a(j, c), d, MPFR_RNDN);
        }
      }
      mpfr_mul(exact, exact, a(k, k), MPFR_RNDN);
      lvtest::to_mpfr(t, num(got.A, k * n + k, w), w);
      mpfr_mul(diagonal, diagonal, t, MPFR_RNDN);
    }
    lvtest::to_mpfr(d, got.d.data(), w);
    // ||d| - |reference|| / |reference| in units of 2^(-64w)
    const auto relative_units = [&](mpfr_srcptr reference) {
      lvtest::Mp x(prec), y(prec);
      mpfr_abs(x, d, MPFR_RNDN);
      mpfr_abs(y, reference, MPFR_RNDN);
      mpfr_sub(x, x, y, MPFR_RNDN);
      mpfr_div(x, x, y, MPFR_RNDN);
      mpfr_mul_2si(x, x, 64 * w, MPFR_RNDN);
      return std::fabs(mpfr_get_d(x, MPFR_RNDN));
    };
    EXPECT_LE(relative_units(diagonal), static_cast<double>(n));
    if (kind != Kind::dominant) return;
    EXPECT_EQ(mpfr_signbit(d), mpfr_signbit(exact));
    const double units = relative_units(exact);
    EXPECT_LE(units, 4.0 * n);
    worst = std::max(worst, units / n);
  };
  for_each_matrix(rng, {{1, 1}, {2, 2}, {5, 5}, {8, 8}}, {Kind::random, Kind::dominant, Kind::graded}, check);
  std::printf("|det - exact| / |det|: at most %.3f N units\n", worst);
}

// The scratch cannot be had: a MATLAB error, and the process goes on.
TEST(Det, FailedAllocationIsAnError) {
  LUMVAL_SKIP_UNDER_ASAN();
  const int64_t w = 10000;  // scratch of 160 KB
  Array A = zeros(w + 1), N = dbl(1), aw = dbl(w), d = zeros(w + 1);
  EXPECT_EQ(call_short_of_memory("morvel_mex_det", {A.get(), N.get(), aw.get(), d.get()}),
            "1 lumval:morvel_mex_det:memory");
}

// A work array is needed only where it is used: by the inverse and the
// elimination from n = 2 (at n = 1 the solve is one division per column), by
// LU when m and n are both above 0. Below, an empty one is taken.
TEST(DenseGateways, WorkArraysOnlyWhereUsed) {
  const int64_t w = 2;
  Array empty = zeros(0), aw = dbl(w), zero = dbl(0), one = dbl(1), two = dbl(2), three = dbl(3);
  Array m0 = zeros(0);
  run("morvel_mex_inv", {m0.get(), zero.get(), aw.get(), empty.get()});
  run("morvel_mex_gaussian_elimination", {m0.get(), zero.get(), three.get(), aw.get(), empty.get()});

  const Words A = augmented(run_of({-3}, w), 1, 1, w), M = run_of({-3, 1, 7}, w);
  Array a1 = words(A), m1 = words(M);
  run("morvel_mex_inv", {a1.get(), one.get(), aw.get(), empty.get()});
  EXPECT_EQ(hex(read(a1)), hex(inv(A, 1, w).M));
  run("morvel_mex_gaussian_elimination", {m1.get(), one.get(), two.get(), aw.get(), empty.get()});
  EXPECT_EQ(hex(read(m1)), hex(gauss(M, 1, 2, w).M));

  Array piv0 = zeros(0), piv3 = marked(3);
  run("morvel_mex_lu", {m0.get(), zero.get(), three.get(), piv0.get(), aw.get(), empty.get()});
  run("morvel_mex_lu", {m0.get(), three.get(), zero.get(), piv3.get(), aw.get(), empty.get()});
  EXPECT_EQ(read(piv3), (Words{0, 1, 2}));
  EXPECT_EQ(read(empty), Words{});
}

// ---- argument errors ------------------------------------------------------------

TEST(DenseGateways, ArgumentErrors) {
  const double big = 2147483648.0;
  const Refusal calls[] = {
      // inverse: M, n, w, work
      {"morvel_mex_inv", [] { return args(zeros(24), dbl(2), dbl(2)); }, -1, -1, "lumval:morvel_mex_inv:nrhs",
       "morvel_mex_inv needs 4 arguments (M, n, w, work), got 3"},
      {"morvel_mex_inv", [] { return args(zeros(24), dbl(2), dbl(0), zeros(6)); }, -1, -1,
       "lumval:morvel_mex_inv:precision", "argument 3 (w) must be a precision from 1 to 18504, got 0"},
      {"morvel_mex_inv", [] { return args(zeros(23), dbl(2), dbl(2), zeros(6)); }, -1, -1, "lumval:morvel_mex_inv:size",
       "argument 1 (M) must hold at least 24 words of 64 bits (n*2n numbers of w+1 words); it holds 23 words"},
      {"morvel_mex_inv", [] { return args(zeros(24), dbl(2), dbl(2), zeros(5)); }, -1, -1, "lumval:morvel_mex_inv:size",
       "argument 4 (work) must hold at least 6 words of 64 bits (2 numbers of w+1 words); it holds 5 words"},
      {"morvel_mex_inv", [] { return args(make(mxhost_cell, 1, 24), dbl(2), dbl(2), zeros(6)); }, -1, -1,
       "lumval:morvel_mex_inv:class", "argument 1 (M) must be a full numeric, char or logical array"},
      {"morvel_mex_inv", [=] { return args(zeros(24), dbl(big), dbl(2), zeros(6)); }, -1, -1,
       "lumval:morvel_mex_inv:size", "argument 2 (n) must be a size below 2^31, got 2147483648"},
      {"morvel_mex_inv", [] { return args(zeros(24), dbl(20000), dbl(2), zeros(6)); }, -1, -1,
       "lumval:morvel_mex_inv:size",
       "argument 1 (M) must fit in fewer than 2^31 words, got 2400000000 (n*2n numbers of w+1 words)"},
      {"morvel_mex_inv", [] { return args(zeros(24), dbl(2), dbl(2)); }, 0, 3, "lumval:morvel_mex_inv:overlap",
       "arguments 4 (work) and 1 (M) must not share storage"},
      // elimination: M, n, r, w, work
      {"morvel_mex_gaussian_elimination", [=] { return args(zeros(9), dbl(1), dbl(big), dbl(2), zeros(6)); }, -1, -1,
       "lumval:morvel_mex_gaussian_elimination:size", "argument 3 (r) must be a size below 2^31, got 2147483648"},
      {"morvel_mex_gaussian_elimination", [] { return args(zeros(9), dbl(1), dbl(3), dbl(2), zeros(6)); }, -1, -1,
       "lumval:morvel_mex_gaussian_elimination:size",
       "argument 1 (M) must hold at least 12 words of 64 bits (n*(n+r) numbers of w+1 words); it holds 9 words"},
      // LU: A, m, n, piv, w, work
      {"morvel_mex_lu", [] { return args(zeros(18), dbl(2), dbl(3), zeros(1), dbl(2), zeros(12)); }, -1, -1,
       "lumval:morvel_mex_lu:size",
       "argument 4 (piv) must hold at least 2 words of 64 bits (m signed integers); it holds 1 word"},
      {"morvel_mex_lu", [] { return args(zeros(18), dbl(2), dbl(3), zeros(2), dbl(2), zeros(11)); }, -1, -1,
       "lumval:morvel_mex_lu:size",
       "argument 6 (work) must hold at least 12 words of 64 bits (m+2 numbers of w+1 words); it holds 11 words"},
      {"morvel_mex_lu", [=] { return args(zeros(18), dbl(2), dbl(big * 4), zeros(2), dbl(2), zeros(12)); }, -1, -1,
       "lumval:morvel_mex_lu:size", "argument 3 (n) must be a size below 2^31, got 8589934592"},
      {"morvel_mex_lu", [] { return args(zeros(18), dbl(2), dbl(3), zeros(2), dbl(100000), zeros(12)); }, -1, -1,
       "lumval:morvel_mex_lu:precision",
       "argument 5 (w) must be a precision from 1 to 18504, got 100000: a larger one needs more than the 1024 KiB "
       "of stack a gateway call may take"},
      {"morvel_mex_lu", [] { return args(zeros(18), dbl(2), dbl(3), zeros(2), dbl(2)); }, 0, 5,
       "lumval:morvel_mex_lu:overlap", "arguments 6 (work) and 1 (A) must not share storage"},
      // det: A, N, w, d
      {"morvel_mex_det", [] { return args(zeros(12), dbl(2), dbl(2), zeros(2)); }, -1, -1, "lumval:morvel_mex_det:size",
       "argument 4 (d) must hold at least 3 words of 64 bits (w+1); it holds 2 words"},
      {"morvel_mex_det", [] { return args(zeros(12), dbl(2), make(mxhost_double, 0, 0), zeros(3)); }, -1, -1,
       "lumval:morvel_mex_det:class", "argument 3 (w) must not be empty"},
      {"morvel_mex_det", [] { return args(zeros(12), dbl(2), dbl(2)); }, -1, -1, "lumval:morvel_mex_det:nrhs",
       "morvel_mex_det needs 4 arguments (A, N, w, d), got 3"},
  };
  for (const Refusal &c : calls) expect_refusal(c);
}

}  // namespace
