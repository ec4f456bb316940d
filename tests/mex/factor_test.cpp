// The QR and singular value gateways in our MEX host: morvel_mex_qr and
// morvel_mex_svd. Worked cases, word-for-word replays of their steps through
// the library, the mended faults, residuals and singular values against an
// MPFR oracle, argument errors.
#include <cstdio>

#include "tests/mex/linalg.h"

using namespace linalg;
using lvtest::hex;

namespace {

constexpr uint64_t kSign = lvtest::kSign;

// ---- the steps, replayed call by call ---------------------------------------

Words sqrt_of(const uint64_t *x, int64_t w) {
  Words r(w + 1), work(4 * w + 8);
  morvel_float_sqrt(r.data(), x, w, work.data());
  return r;
}

// Householder QR: the factorisation, Q and R (or the packed form).
struct QrReplay : Numbers {
  int64_t m, n;
  Words A, Q, R, diag, t, term;  // t and term: the dot product and one product, for the whole call
  QrReplay(Words a, int64_t m, int64_t n, int64_t w)
      : Numbers(w), m(m), n(n), A(std::move(a)), diag(n * (w + 1)), t(w + 1), term(w + 1) {}
  uint64_t *a(int64_t i, int64_t j) { return at(A, n, i, j); }

  void reflect(int64_t k, Words &X, int64_t j) {
    zero(t.data());
    for (int64_t i = k; i < m; ++i) {
      morvel_float_mul(term.data(), a(i, k), at(X, n, i, j), w);
      morvel_float_add(t.data(), t.data(), term.data(), w);
    }
    morvel_float_div(t.data(), t.data(), a(k, k), w);
    neg(t.data());
    for (int64_t i = k; i < m; ++i) {
      morvel_float_mul(term.data(), t.data(), a(i, k), w);
      morvel_float_add(at(X, n, i, j), at(X, n, i, j), term.data(), w);
    }
  }

  void run(bool want_q, bool want_r, Words q, Words r) {
    Q = std::move(q);
    R = std::move(r);
    Words one(s), norm(s);
    this->one(one.data());
    for (int64_t k = 0; k < n; ++k) {
      zero(norm.data());
      for (int64_t i = k; i < m; ++i) {
        morvel_float_mul(term.data(), a(i, k), a(i, k), w);
        morvel_float_add(norm.data(), norm.data(), term.data(), w);
      }
      norm = sqrt_of(norm.data(), w);
      if (!is_zero(norm.data())) {
        if (a(k, k)[0] > kSign) neg(norm.data());
        for (int64_t i = k; i < m; ++i) morvel_float_div(a(i, k), a(i, k), norm.data(), w);
        morvel_float_add(a(k, k), a(k, k), one.data(), w);
        for (int64_t j = k + 1; j < n; ++j) reflect(k, A, j);
      }
      copy(at(diag, k), norm.data());
      neg(at(diag, k));
    }
    const int64_t mn = std::min(m, n);
    if (want_q)
      for (int64_t k = mn - 1; k >= 0; --k) {
        for (int64_t i = 0; i < m; ++i) zero(at(Q, n, i, k));
        this->one(at(Q, n, k, k));
        for (int64_t j = k; j < n; ++j)
          if (!is_zero(a(k, k))) reflect(k, Q, j);
      }
    for (int64_t i = 0; i < mn; ++i) {
      if (!want_r) {
        copy(a(i, i), at(diag, i));
        continue;
      }
      for (int64_t j = 0; j < n; ++j) {
        if (i < j) copy(at(R, n, i, j), a(i, j));
        if (i == j) copy(at(R, n, i, j), at(diag, i));
        if (i > j) zero(at(R, n, i, j));
      }
    }
  }
};

// The singular value decomposition as its steps are written. `mended`
// applies the row reflections of V to all n columns and negates a converged
// value's whole column of V; without it the bounds are min(m,n) - 1 and
// p - 1 (they differ only for m < n). Freshly taken scratch is zeroed here,
// as in the gateway.
struct SvdReplay : Numbers {
  int64_t m, n, mn, nc, nr, p, plast;
  bool want_u, want_v, mended;
  Words A, U, s_, e, V, acc;
  Words sum, term, eps, cs, sn, f, t, q, unit;

  SvdReplay(Words a, int64_t m, int64_t n, int64_t w, bool want_u, bool want_v, bool mended, Words u, Words v)
      : Numbers(w),
        m(m),
        n(n),
        mn(std::min(m, n)),
        nc(std::min(m - 1, n)),
        nr(std::max<int64_t>(0, std::min(n - 2, m))),
        p(std::min(m + 1, n)),
        plast(p - 1),
        want_u(want_u),
        want_v(want_v),
        mended(mended),
        A(std::move(a)),
        U(std::move(u)),
        s_(p * (w + 1)),
        e(n * (w + 1)),
        V(std::move(v)),
        acc(m * (w + 1)),
        sum(w + 1),
        term(w + 1),
        eps(w + 1),
        cs(w + 1),
        sn(w + 1),
        f(w + 1),
        t(w + 1),
        q(w + 1),
        unit(w + 1) {
    one(unit.data());
    eps[0] = kOne - 64 * w;
  }
  uint64_t *a(int64_t i, int64_t j) { return at(A, n, i, j); }
  uint64_t *u(int64_t i, int64_t j) { return at(U, mn, i, j); }
  uint64_t *v(int64_t i, int64_t j) { return at(V, n, i, j); }
  uint64_t *S(int64_t k) { return at(s_, k); }
  uint64_t *E(int64_t k) { return at(e, k); }

  void hypot(uint64_t *r, const uint64_t *x, const uint64_t *y) {
    Words scratch(4 * (w + 2));
    morvel_float_mul(r, x, x, w);
    morvel_float_mul(scratch.data(), y, y, w);
    morvel_float_add(r, r, scratch.data(), w);
    morvel_float_sqrt(r, r, w, scratch.data());
  }
  void rotate(uint64_t *(SvdReplay::*M)(int64_t, int64_t), int64_t rows, int64_t x, int64_t y) {
    for (int64_t i = 0; i < rows; ++i) {
      morvel_float_mul(t.data(), cs.data(), (this->*M)(i, x), w);
      morvel_float_mul(q.data(), sn.data(), (this->*M)(i, y), w);
      morvel_float_add(t.data(), t.data(), q.data(), w);
      morvel_float_mul((this->*M)(i, y), cs.data(), (this->*M)(i, y), w);
      morvel_float_mul(q.data(), sn.data(), (this->*M)(i, x), w);
      morvel_float_sub((this->*M)(i, y), (this->*M)(i, y), q.data(), w);
      copy((this->*M)(i, x), t.data());
    }
  }
  // The Householder reflection of column k (rows from..to-1) applied to column j.
  void reflect(uint64_t *(SvdReplay::*M)(int64_t, int64_t), int64_t k, int64_t j, int64_t from, int64_t to) {
    zero(sum.data());
    for (int64_t i = from; i < to; ++i) {
      morvel_float_mul(term.data(), (this->*M)(i, k), (this->*M)(i, j), w);
      morvel_float_add(sum.data(), sum.data(), term.data(), w);
    }
    morvel_float_div(sum.data(), sum.data(), (this->*M)(from, k), w);
    neg(sum.data());
    for (int64_t i = from; i < to; ++i) {
      morvel_float_mul(term.data(), sum.data(), (this->*M)(i, k), w);
      morvel_float_add((this->*M)(i, j), (this->*M)(i, j), term.data(), w);
    }
  }
  bool small(const uint64_t *x, const uint64_t *b, const uint64_t *c) {
    Words bb(s), cc(s), xx(s);
    abs(bb.data(), b);
    abs(cc.data(), c);
    abs(xx.data(), x);
    morvel_float_add(sum.data(), bb.data(), cc.data(), w);
    morvel_float_mul(sum.data(), eps.data(), sum.data(), w);
    return morvel_float_lt(sum.data(), xx.data(), w) == 0;
  }

  void run() {
    // 2. reduction
    for (int64_t k = 0; k < std::max(nc, nr); ++k) {
      if (k < nc) {
        zero(sum.data());
        for (int64_t i = k; i < m; ++i) {
          morvel_float_mul(term.data(), a(i, k), a(i, k), w);
          morvel_float_add(sum.data(), sum.data(), term.data(), w);
        }
        copy(S(k), sqrt_of(sum.data(), w).data());
        if (!is_zero(S(k))) {
          if (a(k, k)[0] & kSign) neg(S(k));
          for (int64_t i = k; i < m; ++i) morvel_float_div(a(i, k), a(i, k), S(k), w);
          morvel_float_add(a(k, k), a(k, k), unit.data(), w);
        }
        neg(S(k));
      }
      for (int64_t j = k + 1; j < n; ++j) {
        if (k < nc && !is_zero(S(k))) reflect(&SvdReplay::a, k, j, k, m);
        copy(E(j), a(k, j));
      }
      if (want_u && k < nc)
        for (int64_t i = k; i < m; ++i) copy(u(i, k), a(i, k));
      if (k < nr) {
        zero(sum.data());
        for (int64_t i = k + 1; i < n; ++i) {
          morvel_float_mul(term.data(), E(i), E(i), w);
          morvel_float_add(sum.data(), sum.data(), term.data(), w);
        }
        copy(E(k), sqrt_of(sum.data(), w).data());
        if (!is_zero(E(k))) {
          if (E(k + 1)[0] & kSign) neg(E(k));
          for (int64_t i = k + 1; i < n; ++i) morvel_float_div(E(i), E(i), E(k), w);
          morvel_float_add(E(k + 1), E(k + 1), unit.data(), w);
        }
        neg(E(k));
        if (k + 1 < m && !is_zero(E(k))) {
          for (int64_t i = k + 1; i < m; ++i) zero(at(acc, i));
          for (int64_t j = k + 1; j < n; ++j)
            for (int64_t i = k + 1; i < m; ++i) {
              morvel_float_mul(term.data(), E(j), a(i, j), w);
              morvel_float_add(at(acc, i), at(acc, i), term.data(), w);
            }
          for (int64_t j = k + 1; j < n; ++j) {
            morvel_float_div(sum.data(), E(j), E(k + 1), w);
            neg(sum.data());
            for (int64_t i = k + 1; i < m; ++i) {
              morvel_float_mul(term.data(), sum.data(), at(acc, i), w);
              morvel_float_add(a(i, j), a(i, j), term.data(), w);
            }
          }
        }
        if (want_v)
          for (int64_t i = k + 1; i < n; ++i) copy(v(i, k), E(i));
      }
    }
    // 3. the bidiagonal matrix
    if (nc < n) copy(S(nc), a(nc, nc));
    if (m < p) zero(S(p - 1));
    if (nr + 1 < p) copy(E(nr), a(nr, p - 1));
    zero(E(p - 1));
    // 4. U
    if (want_u) {
      for (int64_t j = nc; j < mn; ++j) {
        for (int64_t i = 0; i < m; ++i) zero(u(i, j));
        one(u(j, j));
      }
      for (int64_t k = nc - 1; k >= 0; --k) {
        if (!is_zero(S(k))) {
          for (int64_t j = k + 1; j < mn; ++j) reflect(&SvdReplay::u, k, j, k, m);
          for (int64_t i = k; i < m; ++i) neg(u(i, k));
          morvel_float_add(u(k, k), u(k, k), unit.data(), w);
          for (int64_t i = 0; i <= k - 2; ++i) zero(u(i, k));
        } else {
          for (int64_t i = 0; i < m; ++i) zero(u(i, k));
          one(u(k, k));
        }
      }
    }
    // 5. V
    if (want_v)
      for (int64_t k = n - 1; k >= 0; --k) {
        if (k < nr && !is_zero(E(k)))
          for (int64_t j = k + 1; j < (mended ? n : mn); ++j) reflect(&SvdReplay::v, k, j, k + 1, n);
        for (int64_t i = 0; i < n; ++i) zero(v(i, k));
        one(v(k, k));
      }
    iterate();
  }

  void iterate() {
    for (int64_t pa = p; pa > 0;) {
      int64_t k;
      for (k = pa - 2; k >= 0; --k)
        if (small(E(k), S(k + 1), S(k))) {
          E(k)[0] = 0;
          break;
        }
      int kase;
      if (k == pa - 2) {
        kase = 4;
      } else {
        int64_t h;
        const Words plus_zero(s);
        for (h = pa - 1; h >= k + 1; --h)
          if (small(S(h), E(h), h == k + 1 ? plus_zero.data() : E(h - 1))) {
            S(h)[0] = 0;
            break;
          }
        if (h == k)
          kase = 3;
        else if (h == pa - 1)
          kase = 1;
        else {
          kase = 2;
          k = h;
        }
      }
      ++k;
      if (kase == 1) {
        copy(f.data(), E(pa - 2));
        zero(E(pa - 2));
        for (int64_t j = pa - 2; j >= k; --j) {
          hypot(t.data(), S(j), f.data());
          morvel_float_div(cs.data(), S(j), t.data(), w);
          morvel_float_div(sn.data(), f.data(), t.data(), w);
          copy(S(j), t.data());
          if (j != k) {
            morvel_float_mul(f.data(), sn.data(), E(j - 1), w);
            neg(f.data());
            morvel_float_mul(E(j - 1), cs.data(), E(j - 1), w);
          }
          if (want_v) rotate(&SvdReplay::v, n, j, pa - 1);
        }
      } else if (kase == 2) {
        copy(f.data(), E(k - 1));
        zero(E(k - 1));
        for (int64_t j = k; j <= pa - 1; ++j) {
          hypot(t.data(), S(j), f.data());
          morvel_float_div(cs.data(), S(j), t.data(), w);
          morvel_float_div(sn.data(), f.data(), t.data(), w);
          copy(S(j), t.data());
          morvel_float_mul(f.data(), sn.data(), E(j), w);
          neg(f.data());
          morvel_float_mul(E(j), cs.data(), E(j), w);
          if (want_u) rotate(&SvdReplay::u, m, j, k - 1);
        }
      } else if (kase == 3) {
        qr_step(k, pa);
      } else {
        if (static_cast<int64_t>(S(k)[0]) <= 0) {
          if (S(k)[0] & kSign)
            neg(S(k));
          else
            zero(S(k));
          if (want_v)
            for (int64_t i = 0; i <= (mended ? n - 1 : plast); ++i) neg(v(i, k));
        }
        Words tmp(s);
        while (k < plast) {
          if (morvel_float_lt(S(k), S(k + 1), w) != 1) break;
          swap(S(k), S(k + 1), tmp.data());
          if (want_v && k < n - 1)
            for (int64_t i = 0; i < n; ++i) swap(v(i, k), v(i, k + 1), tmp.data());
          if (want_u && k < m - 1)
            for (int64_t i = 0; i < m; ++i) swap(u(i, k), u(i, k + 1), tmp.data());
          ++k;
        }
        --pa;
      }
    }
  }

  void qr_step(int64_t k, int64_t pa) {
    Words scale(s), cand(s), inv(s), a1(s), a2(s), d2(s), ak(s), dk(s), b(s), c(s), shift(s), ff(s), g(s), uu(s), vv(s),
        x(s);
    abs(scale.data(), S(pa - 1));
    for (const uint64_t *y : {S(pa - 2), E(pa - 2), S(k), E(k)}) {
      abs(cand.data(), y);
      if (morvel_float_lt(scale.data(), cand.data(), w) == 1) scale = cand;
    }
    morvel_float_div(inv.data(), unit.data(), scale.data(), w);
    morvel_float_mul(a1.data(), S(pa - 1), inv.data(), w);
    morvel_float_mul(a2.data(), S(pa - 2), inv.data(), w);
    morvel_float_mul(d2.data(), E(pa - 2), inv.data(), w);
    morvel_float_mul(ak.data(), S(k), inv.data(), w);
    morvel_float_mul(dk.data(), E(k), inv.data(), w);
    morvel_float_add(uu.data(), a2.data(), a1.data(), w);
    morvel_float_sub(vv.data(), a2.data(), a1.data(), w);
    morvel_float_mul(uu.data(), uu.data(), vv.data(), w);
    morvel_float_mul(b.data(), d2.data(), d2.data(), w);
    morvel_float_add(b.data(), b.data(), uu.data(), w);
    morvel_float_mul(x.data(), a1.data(), d2.data(), w);
    morvel_float_mul(c.data(), x.data(), x.data(), w);
    if (!is_zero(b.data()) || !is_zero(c.data())) {
      morvel_float_mul(q.data(), b.data(), b.data(), w);
      morvel_float_add(q.data(), q.data(), c.data(), w);
      shift = sqrt_of(q.data(), w);
      if (b[0] > kSign) neg(shift.data());
      morvel_float_add(q.data(), b.data(), shift.data(), w);
      morvel_float_div(shift.data(), c.data(), q.data(), w);
    }
    morvel_float_add(uu.data(), ak.data(), a1.data(), w);
    morvel_float_sub(vv.data(), ak.data(), a1.data(), w);
    morvel_float_mul(uu.data(), uu.data(), vv.data(), w);
    morvel_float_add(ff.data(), uu.data(), shift.data(), w);
    morvel_float_mul(g.data(), ak.data(), dk.data(), w);
    for (int64_t j = k; j <= pa - 2; ++j) {
      hypot(t.data(), ff.data(), g.data());
      morvel_float_div(cs.data(), ff.data(), t.data(), w);
      morvel_float_div(sn.data(), g.data(), t.data(), w);
      if (j != k) copy(E(j - 1), t.data());
      morvel_float_mul(ff.data(), cs.data(), S(j), w);
      morvel_float_mul(q.data(), sn.data(), E(j), w);
      morvel_float_add(ff.data(), ff.data(), q.data(), w);
      morvel_float_mul(E(j), cs.data(), E(j), w);
      morvel_float_mul(q.data(), sn.data(), S(j), w);
      morvel_float_sub(E(j), E(j), q.data(), w);
      morvel_float_mul(g.data(), sn.data(), S(j + 1), w);
      morvel_float_mul(S(j + 1), cs.data(), S(j + 1), w);
      if (want_v) rotate(&SvdReplay::v, n, j, j + 1);
      hypot(t.data(), ff.data(), g.data());
      morvel_float_div(cs.data(), ff.data(), t.data(), w);
      morvel_float_div(sn.data(), g.data(), t.data(), w);
      copy(S(j), t.data());
      morvel_float_mul(ff.data(), cs.data(), E(j), w);
      morvel_float_mul(q.data(), sn.data(), S(j + 1), w);
      morvel_float_add(ff.data(), ff.data(), q.data(), w);
      morvel_float_mul(S(j + 1), cs.data(), S(j + 1), w);
      morvel_float_mul(q.data(), sn.data(), E(j), w);
      morvel_float_sub(S(j + 1), S(j + 1), q.data(), w);
      morvel_float_mul(g.data(), sn.data(), E(j + 1), w);
      morvel_float_mul(E(j + 1), cs.data(), E(j + 1), w);
      if (want_u && j < m - 1) rotate(&SvdReplay::u, m, j, j + 1);
    }
    copy(E(pa - 2), ff.data());
  }
};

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

// |x - expected| in units of x's precision relative to 1, via MPFR; the
// expected value a decimal text or [-][k/]sqrt5.
double units_from(const uint64_t *x, const std::string &expected, int64_t w) {
  lvtest::Mp a(lvtest::bits(w) + 64), e(lvtest::bits(w) + 64);
  lvtest::to_mpfr(a, x, w);
  const size_t root = expected.find("sqrt5");
  if (root == std::string::npos) {
    mpfr_set_str(e, expected.c_str(), 10, MPFR_RNDN);
  } else {
    mpfr_set_ui(e, 5, MPFR_RNDN);
    mpfr_sqrt(e, e, MPFR_RNDN);
    const size_t slash = expected.find('/');
    if (slash != std::string::npos)
      mpfr_ui_div(e, std::stoul(expected.substr(expected[0] == '-', slash)), e, MPFR_RNDN);
    if (expected[0] == '-') mpfr_neg(e, e, MPFR_RNDN);
  }
  mpfr_sub(a, a, e, MPFR_RNDN);
  mpfr_mul_2si(a, a, 64 * w, MPFR_RNDN);
  return std::fabs(mpfr_get_d(a, MPFR_RNDN));
}

// Every number of a run within `units` of the expected values.
void expect_values(const Words &run, const std::vector<std::string> &expected, int64_t w, double units,
                   const char *what) {
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_LE(units_from(num(run, static_cast<int64_t>(k), w), expected[k], w), units) << what << " " << k;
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

// The steps replayed through the library with clean result arrays; the
// gateway gets a dirty Q, which for m < n it no longer depends on.
TEST(Qr, MatchesTheStepsWordForWord) {
  lvtest::Rng rng(1710);
  struct Shape {
    int64_t m, n, w;
  } shapes[] = {{4, 3, 2}, {3, 3, 3}, {2, 4, 2}, {4, 1, 2}, {3, 2, 1}};
  for (const Shape &sh : shapes) {
    const int64_t mn = std::min(sh.m, sh.n);
    const Words A = random_matrix(rng, sh.m, sh.n, sh.w);
    for (bool want_r : {true, false}) {
      QrReplay expected(A, sh.m, sh.n, sh.w);
      expected.run(true, want_r, Words(sh.m * sh.n * (sh.w + 1)), Words(mn * sh.n * (sh.w + 1)));
      const QrResult got = qr(A, sh.m, sh.n, sh.w, 1, want_r, read(marked(sh.m * sh.n * (sh.w + 1))));
      EXPECT_EQ(hex(got.A), hex(expected.A)) << sh.m << "x" << sh.n;
      EXPECT_EQ(hex(got.Q), hex(expected.Q)) << sh.m << "x" << sh.n;
      if (want_r) {
        EXPECT_EQ(hex(got.R), hex(expected.R)) << sh.m << "x" << sh.n;
      }
    }
  }
}

// A = Q*R, Q'Q = I, R upper triangular, for m > n, m = n and m < n.
TEST(Qr, AgainstMpfr) {
  lvtest::Rng rng(1711);
  for (int64_t w : {2, 4})
    for (auto [m, n] : {std::pair<int64_t, int64_t>{7, 4}, {5, 5}, {3, 6}}) {
      const int64_t mn = std::min(m, n);
      const Words A = random_matrix(rng, m, n, w);
      const QrResult r = qr(A, m, n, w);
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
      const double residual = max_diff_units(qr_, a, w), orthogonality = max_diff_units(qtq, id, w);
      EXPECT_LE(residual, 4.0 * n) << m << "x" << n << " w=" << w;
      EXPECT_LE(orthogonality, 4.0 * m) << m << "x" << n << " w=" << w;
      std::printf("QR %lldx%lld w=%lld: |A - QR| = %.2f, |Q'Q - I| = %.2f units\n", static_cast<long long>(m),
                  static_cast<long long>(n), static_cast<long long>(w), residual, orthogonality);
    }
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

// The steps replayed through the library. For m >= n the Part's bounds and
// the gateway's agree word for word, and the gateway does so from a dirty U.
TEST(Svd, MatchesTheStepsWordForWord) {
  lvtest::Rng rng(1713);
  struct Shape {
    int64_t m, n, w;
  } shapes[] = {{4, 3, 2}, {3, 3, 3}, {5, 2, 2}, {2, 2, 2}, {3, 5, 2}, {2, 4, 3}, {1, 3, 2}, {4, 3, 1}};
  for (const Shape &sh : shapes) {
    const int64_t mn = std::min(sh.m, sh.n);
    const Words A = random_matrix(rng, sh.m, sh.n, sh.w);
    SvdReplay mended(A, sh.m, sh.n, sh.w, true, true, true, Words(sh.m * mn * (sh.w + 1)),
                     Words(sh.n * sh.n * (sh.w + 1)));
    mended.run();
    SvdResult dirty{read(marked(sh.m * mn * (sh.w + 1))), {}, read(marked(sh.n * sh.n * (sh.w + 1)))};
    const SvdResult got = svd(A, sh.m, sh.n, sh.w, 1, 1, dirty);
    EXPECT_EQ(hex(got.s), hex(mended.s_)) << sh.m << "x" << sh.n;
    EXPECT_EQ(hex(got.U), hex(mended.U)) << sh.m << "x" << sh.n;
    EXPECT_EQ(hex(got.V), hex(mended.V)) << sh.m << "x" << sh.n;
    if (sh.m >= sh.n) {
      SvdReplay literal(A, sh.m, sh.n, sh.w, true, true, false, Words(sh.m * mn * (sh.w + 1)),
                        Words(sh.n * sh.n * (sh.w + 1)));
      literal.run();
      EXPECT_EQ(hex(literal.s_), hex(mended.s_));
      EXPECT_EQ(hex(literal.U), hex(mended.U));
      EXPECT_EQ(hex(literal.V), hex(mended.V));
    }
  }
}

// A - U diag(s) V' and V'V - I in units (for m < n the last value, 0, and
// V's last columns take no part in the product).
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
  return {max_diff_units(usv, a, w), max_diff_units(vtv, id, w)};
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

// Singular values nonnegative, descending and equal to MPFR's; A = U S V',
// U'U = I and V'V = I to the working precision; for m > n, m = n and m < n.
TEST(Svd, AgainstMpfr) {
  lvtest::Rng rng(1714);
  for (int64_t w : {2, 4})
    for (auto [m, n] : {std::pair<int64_t, int64_t>{7, 4}, {5, 5}, {3, 6}}) {
      SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(n) + " w=" + std::to_string(w));
      const int64_t mn = std::min(m, n), p = std::min(m + 1, n);
      const Words A = random_matrix(rng, m, n, w);
      const SvdResult r = svd(A, m, n, w);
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
      std::printf(
          "SVD %lldx%lld w=%lld: |s - s_MPFR| = %.2f, |A - USV'| = %.2f, |U'U - I| = %.2f, |V'V - I| = %.2f "
          "units\n",
          static_cast<long long>(m), static_cast<long long>(n), static_cast<long long>(w), values, residual, u_orth,
          v_orth);
    }
}

// For m < n the reflections of V as written reach only its first m columns
// and a converged value negates only rows 0..p-1 of its column: V is then
// wrong (A != U diag(s) V' or V'V != I). The gateway's V is right.
TEST(Svd, WideMatricesGetARightV) {
  lvtest::Rng rng(1715);
  const int64_t w = 2;
  for (auto [m, n] : {std::pair<int64_t, int64_t>{2, 4}, {3, 6}, {1, 3}}) {
    SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(n));
    const Words A = random_matrix(rng, m, n, w);
    const int64_t mn = std::min(m, n);
    SvdReplay literal(A, m, n, w, true, true, false, Words(m * mn * (w + 1)), Words(n * n * (w + 1)));
    literal.run();
    const auto [wrong_residual, wrong_orthogonality] = svd_errors(A, m, n, w, literal.U, literal.s_, literal.V);
    EXPECT_GT(std::max(wrong_residual, wrong_orthogonality), 1e30) << "the steps as written";
    const SvdResult got = svd(A, m, n, w);
    const auto [residual, orthogonality] = svd_errors(A, m, n, w, got.U, got.s, got.V);
    EXPECT_LE(residual, 10.0 * n);
    EXPECT_LE(orthogonality, 10.0 * n);
  }
}

// U(k-1, k) is read before anything writes it, unless the caller's U was
// zero: the gateway clears it, the steps as written take what was there.
TEST(Svd, DirtyUGivesTheSameResult) {
  lvtest::Rng rng(1716);
  const int64_t m = 5, n = 4, w = 2;
  const Words A = random_matrix(rng, m, n, w), dirty = read(marked(m * n * (w + 1)));
  SvdReplay clean(A, m, n, w, true, false, false, Words(m * n * (w + 1)), {});
  clean.run();
  SvdReplay literal(A, m, n, w, true, false, false, dirty, {});
  literal.run();
  EXPECT_NE(literal.U, clean.U);
  EXPECT_EQ(svd(A, m, n, w, 1, 0, {dirty, {}, {}}).U, clean.U);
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
