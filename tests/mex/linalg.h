// Test helpers for the dense linear-algebra gateways: matrices of numbers as
// word vectors, test matrices of several conditions, the gateway calls, and an
// MPFR oracle that multiplies and compares matrices at a precision high enough
// to be exact for the residuals.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "lumval.h"
#include "tests/mex/harness.h"
#include "tests/support/child.h"

namespace linalg {

using lvtest::run_of;
using lvtest::Words;
using namespace mextest;

inline constexpr uint64_t kOne = lvtest::kBias;

// Number i of a run of precision w.
inline uint64_t *num(Words &run, int64_t i, int64_t w) { return run.data() + i * (w + 1); }
inline const uint64_t *num(const Words &run, int64_t i, int64_t w) { return run.data() + i * (w + 1); }
inline Words number_at(const Words &run, int64_t i, int64_t w) { return Words(num(run, i, w), num(run, i, w) + w + 1); }
inline double value(const Words &run, int64_t i, int64_t w) { return morvel_float_lvtod(num(run, i, w)); }

// count numbers in [-1, 1] with full random mantissas; `boost` is added to
// the diagonal of a rows x cols matrix (diagonally dominant, well conditioned).
inline Words random_matrix(lvtest::Rng &rng, int64_t rows, int64_t cols, int64_t w, double boost = 0) {
  Words r(rows * cols * (w + 1));
  for (int64_t i = 0; i < rows; ++i)
    for (int64_t j = 0; j < cols; ++j) {
      uint64_t *x = num(r, i * cols + j, w);
      x[0] = (lvtest::kBias - 1 - rng() % 4) | ((rng() & 1) ? lvtest::kSign : 0);  // [1/16, 1)
      for (int64_t k = 1; k <= w; ++k) x[k] = rng();
      if (i == j && boost != 0) {
        Words b(w + 1);
        morvel_float_dtolv(boost, b.data(), w);
        morvel_float_add(x, x, b.data(), w);
      }
    }
  return r;
}

// The kinds of test matrix: entries random in [-1, 1) (random), the same
// with 2 added on the diagonal (dominant), random rows scaled by powers of
// two from about 2^-64 to 2^64 (graded), the Hilbert matrix 1/(i+j+1) cut to
// the precision (ill-conditioned: about e^(3.5n)), and random columns but
// the last, which is their sum cut to the precision (dependent: singular
// but for the cuts; a single column is left random).
enum class Kind { random, dominant, graded, hilbert, dependent };

inline const char *kind_name(Kind k) {
  static const char *const names[] = {"random", "dominant", "graded", "hilbert", "dependent"};
  return names[static_cast<int>(k)];
}

inline Words test_matrix(lvtest::Rng &rng, Kind kind, int64_t rows, int64_t cols, int64_t w) {
  if (kind == Kind::hilbert) {
    Words h(rows * cols * (w + 1)), one(w + 1), k(w + 1);
    morvel_float_ltolv(one.data(), 1, w);
    for (int64_t i = 0; i < rows; ++i)
      for (int64_t j = 0; j < cols; ++j) {
        morvel_float_ltolv(k.data(), i + j + 1, w);
        morvel_float_div(num(h, i * cols + j, w), one.data(), k.data(), w);
      }
    return h;
  }
  Words a = random_matrix(rng, rows, cols, w, kind == Kind::dominant ? 2 : 0);
  for (int64_t i = 0; i < rows && kind == Kind::graded; ++i) {
    const int64_t shift = rows > 1 ? 128 * i / (rows - 1) - 64 : 0;
    for (int64_t j = 0; j < cols; ++j) num(a, i * cols + j, w)[0] += static_cast<uint64_t>(shift);
  }
  for (int64_t i = 0; i < rows && kind == Kind::dependent && cols > 1; ++i) {
    uint64_t *last = num(a, i * cols + cols - 1, w);
    std::fill(last, last + w + 1, 0);
    for (int64_t j = 0; j + 1 < cols; ++j) morvel_float_add(last, last, num(a, i * cols + j, w), w);
  }
  return a;
}

struct Shape {
  int64_t m, n;
};

// fn(A, m, n, w, kind) for a matrix of each shape and kind at the precisions
// 1, 2 and 4, under a trace that names the case.
template <typename Fn>
void for_each_matrix(lvtest::Rng &rng, std::initializer_list<Shape> shapes, std::initializer_list<Kind> kinds, Fn fn) {
  for (int64_t w : {1, 2, 4})
    for (const Shape sh : shapes)
      for (const Kind kind : kinds) {
        SCOPED_TRACE(std::string(kind_name(kind)) + " " + std::to_string(sh.m) + "x" + std::to_string(sh.n) +
                     " w=" + std::to_string(w));
        fn(test_matrix(rng, kind, sh.m, sh.n, w), sh.m, sh.n, w, kind);
      }
}

// +0 with every word cleared.
inline bool all_clear(const uint64_t *x, int64_t w) {
  return std::all_of(x, x + w + 1, [](uint64_t v) { return v == 0; });
}

inline bool is_infinite(const uint64_t *x) { return (x[0] & lvtest::kInf) == lvtest::kInf; }

// Calls a gateway that has no left-hand result and expects it to return.
inline void run(const char *gateway, std::initializer_list<const mxArray *> args) {
  Result r = call(gateway, 0, args);
  ASSERT_EQ(r.status, 0) << gateway << ": " << r.identifier << " " << r.message;
  EXPECT_EQ(r.lhs, nullptr);
}

// Calls a gateway in a child process whose address space has only 64 KiB
// left: "status identifier" of the call, e.g. "1 lumval:morvel_mex_det:memory".
// (Not under AddressSanitizer, whose shadow memory takes the address space.)
#if defined(__SANITIZE_ADDRESS__)
#define LUMVAL_SKIP_UNDER_ASAN() GTEST_SKIP() << "AddressSanitizer reserves the address space"
#else
#define LUMVAL_SKIP_UNDER_ASAN() static_cast<void>(0)
#endif
inline std::string call_short_of_memory(const char *gateway, std::initializer_list<const mxArray *> args) {
  plugin(gateway);  // loaded before the limit
  const lvtest::ChildResult r = lvtest::run_in_child([&] {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{now + (64 << 10), now + (64 << 10)};
    setrlimit(RLIMIT_AS, &limit);
    const Result res = call(gateway, 0, args);
    std::printf("%d %s", res.status, res.identifier.c_str());
  });
  EXPECT_TRUE(r.exited) << gateway;
  return r.out;
}

// ---- the MPFR oracle ---------------------------------------------------------

class MpMat {
 public:
  MpMat(int64_t rows, int64_t cols, mpfr_prec_t prec) : rows(rows), cols(cols), v_(rows * cols) {
    for (auto &x : v_) mpfr_init2(&x, prec);
    for (auto &x : v_) mpfr_set_zero(&x, 1);
  }
  ~MpMat() {
    for (auto &x : v_) mpfr_clear(&x);
  }
  MpMat(const MpMat &) = delete;
  MpMat &operator=(const MpMat &) = delete;
  mpfr_ptr operator()(int64_t i, int64_t j) { return &v_[i * cols + j]; }
  mpfr_srcptr operator()(int64_t i, int64_t j) const { return &v_[i * cols + j]; }
  const int64_t rows, cols;

 private:
  std::vector<__mpfr_struct> v_;
};

// Oracle precision for numbers of w words: products and sums of up to a few
// hundred of them stay exact or nearly so.
inline mpfr_prec_t oracle_bits(int64_t w) { return static_cast<mpfr_prec_t>(3 * 64 * w + 64); }

// A rows x cols row-major run (row length `stride`, from column `first`).
inline void load(MpMat &m, const Words &run, int64_t w, int64_t stride = -1, int64_t first = 0) {
  if (stride < 0) stride = m.cols;
  for (int64_t i = 0; i < m.rows; ++i)
    for (int64_t j = 0; j < m.cols; ++j) lvtest::to_mpfr(m(i, j), num(run, i * stride + first + j, w), w);
}

// c = op(a) * op(b), op a transpose when asked.
inline void multiply(MpMat &c, const MpMat &a, bool ta, const MpMat &b, bool tb) {
  const int64_t k_len = ta ? a.rows : a.cols;
  lvtest::Mp t(mpfr_get_prec(c(0, 0)));
  for (int64_t i = 0; i < c.rows; ++i)
    for (int64_t j = 0; j < c.cols; ++j) {
      mpfr_set_zero(c(i, j), 1);
      for (int64_t k = 0; k < k_len; ++k) {
        mpfr_mul(t, ta ? a(k, i) : a(i, k), tb ? b(j, k) : b(k, j), MPFR_RNDN);
        mpfr_add(c(i, j), c(i, j), t, MPFR_RNDN);
      }
    }
}

inline void set_identity(MpMat &m) {
  for (int64_t i = 0; i < m.rows; ++i)
    for (int64_t j = 0; j < m.cols; ++j) mpfr_set_ui(m(i, j), i == j ? 1 : 0, MPFR_RNDN);
}

// max |a - b| in units of 2^(-64w), the last place of numbers in [1, 2).
inline double max_diff_units(const MpMat &a, const MpMat &b, int64_t w) {
  lvtest::Mp d(mpfr_get_prec(a(0, 0)));
  double worst = 0;
  for (int64_t i = 0; i < a.rows; ++i)
    for (int64_t j = 0; j < a.cols; ++j) {
      mpfr_sub(d, a(i, j), b(i, j), MPFR_RNDN);
      mpfr_mul_2si(d, d, 64 * w, MPFR_RNDN);
      worst = std::max(worst, std::fabs(mpfr_get_d(d, MPFR_RNDN)));
    }
  return worst;
}

// ||a||_inf, the largest sum of magnitudes along a row.
inline double inf_norm(const MpMat &a) {
  double worst = 0;
  for (int64_t i = 0; i < a.rows; ++i) {
    double row = 0;
    for (int64_t j = 0; j < a.cols; ++j) row += std::fabs(mpfr_get_d(a(i, j), MPFR_RNDN));
    worst = std::max(worst, row);
  }
  return worst;
}

// ||a - b||_inf in units of 2^(-64w).
inline double inf_norm_units(const MpMat &a, const MpMat &b, int64_t w) {
  lvtest::Mp d(mpfr_get_prec(a(0, 0)));
  double worst = 0;
  for (int64_t i = 0; i < a.rows; ++i) {
    double row = 0;
    for (int64_t j = 0; j < a.cols; ++j) {
      mpfr_sub(d, a(i, j), b(i, j), MPFR_RNDN);
      mpfr_mul_2si(d, d, 64 * w, MPFR_RNDN);
      row += std::fabs(mpfr_get_d(d, MPFR_RNDN));
    }
    worst = std::max(worst, row);
  }
  return worst;
}

// max |a| over the elements.
inline double max_abs(const MpMat &a) {
  double worst = 0;
  for (int64_t i = 0; i < a.rows; ++i)
    for (int64_t j = 0; j < a.cols; ++j) worst = std::max(worst, std::fabs(mpfr_get_d(a(i, j), MPFR_RNDN)));
  return worst;
}

// |x - expected| in units of x's precision relative to 1, via MPFR; the
// expected value a decimal text or [-][k/]sqrt5.
inline double units_from(const uint64_t *x, const std::string &expected, int64_t w) {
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
inline void expect_values(const Words &run, const std::vector<std::string> &expected, int64_t w, double units,
                          const char *what) {
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_LE(units_from(num(run, static_cast<int64_t>(k), w), expected[k], w), units) << what << " " << k;
}

}  // namespace linalg
