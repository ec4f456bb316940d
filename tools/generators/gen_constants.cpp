// Computes the library's constant tables and writes them as C++ source:
//
//   gen_constants conversion/const_tables.cpp           rewrites the file (the
//                                                       CMake target
//                                                       regenerate_constants)
//   gen_constants --check conversion/const_tables.cpp   exit 1 when it is stale
//
// Every constant is computed with the library's own fixed-point array
// arithmetic (morvel_array_add, _sub, _imul and _idiv) at 1027 fraction words,
// four guard words beyond the 1023 that the tables keep, together with a
// rigorous bound on its error in units of the last working word. A table word
// is written only when the whole interval [value - bound, value + bound]
// truncates to the same 1023 words; otherwise the generator stops with an
// error and writes nothing.
//
//   pi            16 atan(1/5) - 4 atan(1/239)
//   e             sum of 1/k!
//   ln 2          2 atanh(1/3)
//   ln 10         3 ln 2 + 2 atanh(1/9)             (10 = 2^3 * 5/4)
//   atan(1/2), atan(1/4)   their power series
//   log2 10, log10 2       ln 10 / ln 2 and ln 2 / ln 10, bit by bit
//   Euler's gamma  Brent-McMillan with N = 2^14:
//                  gamma = U/V - ln N - eps, 0 < eps < pi e^(-4N),
//                  V = sum B_k, U = sum B_k H_k, B_k = (N^k / k!)^2,
//                  ln N = 14 ln 2.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/settings/limits.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace {

using u64 = uint64_t;
using Array = std::vector<u64>;

using lumval::kBias;
using lumval::kTableWords;

constexpr int64_t kKept = kTableWords - 2;  // significant fraction words of a table
constexpr int64_t kGuard = 4;               // working words below them
constexpr int64_t kFrac = kKept + kGuard;   // working fraction words
constexpr int64_t kW = kFrac + 1;           // working width: integer word + fraction
constexpr double kMaxError = 0x1p180;       // far below one guard word's weight above the last

// The one word of a table that is not the truncated expansion: word 1023 of
// gamma carries ten more than the truncation gives there.
constexpr u64 kGammaWord1023 = 0x3E3EC575A446B669ull;
constexpr u64 kGammaWord1023Offset = 10;

[[noreturn]] void fail(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::fputs("gen_constants: ", stderr);
  std::vfprintf(stderr, fmt, ap);
  std::fputc('\n', stderr);
  va_end(ap);
  std::exit(1);
}

// A fixed-point value of kW words and a bound on its error in units of the
// last word: |a - exact| <= err.
struct Approx {
  Array a;
  double err;
};

void add_to(Array &s, const Array &t, const char *what) {
  if (morvel_array_add(s.data(), s.data(), t.data(), static_cast<int64_t>(s.size())) != 0)
    fail("%s: addition overflowed", what);
}
void sub_from(Array &s, const Array &t, const char *what) {
  if (morvel_array_sub(s.data(), s.data(), t.data(), static_cast<int64_t>(s.size())) != 0)
    fail("%s: subtraction went below zero", what);
}
void mul_by(Array &s, u64 m, const char *what) {
  if (morvel_array_imul(s.data(), s.data(), m, static_cast<int64_t>(s.size())) != 0)
    fail("%s: multiplication overflowed", what);
}

// Index of the first nonzero word of a; a.size() when every word is zero.
int64_t first_nonzero_word(const Array &a) {
  size_t i = 0;
  while (i < a.size() && a[i] == 0) ++i;
  return static_cast<int64_t>(i);
}

double to_double(const Array &a) { return static_cast<double>(a[0]) + std::ldexp(static_cast<double>(a[1]), -64); }

// sum over k >= 0 of (+-1)^k / ((2k+1) x^(2k+1)): atan(1/x), or atanh(1/x) when
// hyperbolic. The power P_k = 1/x^(2k+1) is divided in place, so its error stays
// below 1/2 (1 + 1/x^2 + ...) <= 2/3 for x >= 2; each term adds 1/2 more, and
// once the power is zero the rest of the series is below one unit.
Approx arctan_series(u64 x, bool hyperbolic) {
  if (x < 2 || x > 0xFFFFFFFFull) fail("arctan_series: x = %" PRIu64 " out of range", x);
  Array p(kW, 0), t(kW), s(kW, 0);
  p[0] = 1;
  int64_t fp = 0;
  morvel_array_idiv(p.data(), p.data(), x, kW, &fp);
  int64_t terms = 0;
  for (u64 k = 0; fp < kW; ++k) {
    int64_t ft = fp;
    morvel_array_idiv(t.data(), p.data(), 2 * k + 1, kW, &ft);
    if (hyperbolic || k % 2 == 0) {
      add_to(s, t, "arctan_series");
    } else {
      sub_from(s, t, "arctan_series");
    }
    ++terms;
    morvel_array_idiv(p.data(), p.data(), x * x, kW, &fp);
  }
  return {s, static_cast<double>(terms) * (7.0 / 6.0) + 1.0};
}

// e = sum of 1/k!: the term T_k = T_(k-1) / k stays within one unit, and when
// it reaches zero the rest of the series is below two units.
Approx napier() {
  Array t(kW, 0), s(kW, 0);
  t[0] = s[0] = 1;
  int64_t fp = 0, terms = 0;
  for (u64 k = 1; fp < kW; ++k) {
    morvel_array_idiv(t.data(), t.data(), k, kW, &fp);
    add_to(s, t, "e");
    ++terms;
  }
  return {s, static_cast<double>(terms) + 2.0};
}

Approx times(const Approx &v, u64 m, const char *what) {
  Approx r = v;
  mul_by(r.a, m, what);
  r.err = v.err * static_cast<double>(m);
  return r;
}

Approx plus(const Approx &x, const Approx &y, const char *what) {
  Approx r = x;
  add_to(r.a, y.a, what);
  r.err = x.err + y.err;
  return r;
}

// q = a / d truncated to q.size() - 1 fraction words, a and d of the same
// width (any position of the binary point, the same for both), bit by bit with
// the array addition and subtraction. d needs its top bit clear; the integer
// part of the quotient must be small (it is found by repeated subtraction).
Array quotient(const Array &a, const Array &d, int64_t frac_words, const char *what) {
  const int64_t w = static_cast<int64_t>(a.size());
  if (d.size() != a.size() || (d[0] >> 63) != 0) fail("%s: divisor too wide", what);
  Array r = a, t(a.size()), q(static_cast<size_t>(frac_words + 1), 0);
  while (morvel_array_sub(t.data(), r.data(), d.data(), w) == 0) {  // r >= d
    r.swap(t);
    if (++q[0] > 1000) fail("%s: integer part too large", what);
  }
  for (int64_t i = 1; i <= frac_words; ++i) {
    for (int b = 63; b >= 0; --b) {
      morvel_array_add(r.data(), r.data(), r.data(), w);  // r < d < 2^(64w-1): no carry
      if (morvel_array_sub(t.data(), r.data(), d.data(), w) == 0) {
        r.swap(t);
        q[static_cast<size_t>(i)] |= 1ull << b;
      }
    }
  }
  return q;
}

// x / y from approximations of kW words: the exact quotient of the
// approximations truncated (within one unit) plus the effect of their errors,
// |x/y - X/Y| <= (ex + (X/Y) ey) / (Y - ey).
Approx divide(const Approx &x, const Approx &y, const char *what) {
  Approx r{quotient(x.a, y.a, kFrac, what), 0};
  const double q = to_double(r.a) * 1.001 + 1e-9;  // generous upper bounds
  const double yv = to_double(y.a) * 0.999;        // and lower bound (y.err is tiny)
  r.err = 1.0 + (x.err + q * y.err) / yv;
  return r;
}

// ---- Euler's constant ---------------------------------------------------------

// An error bound kept as its base-2 logarithm: the bounds of the Brent-McMillan
// sums grow far beyond the double range. Every operation rounds the logarithm
// up by a margin far above the double rounding of the logarithms themselves.
struct LogBound {
  double lg = -INFINITY;
};
constexpr double kLogMargin = 1e-9;

LogBound lb_const(double v) { return {v > 0 ? std::log2(v) + kLogMargin : -INFINITY}; }
LogBound lb_add(LogBound a, LogBound b) {
  if (a.lg == -INFINITY) return b;
  if (b.lg == -INFINITY) return a;
  const double hi = std::max(a.lg, b.lg), lo = std::min(a.lg, b.lg);
  return {hi + std::log2(1.0 + std::exp2(lo - hi)) + kLogMargin};
}
LogBound lb_scale(LogBound a, double lg_factor) {
  if (a.lg == -INFINITY) return a;
  return {a.lg + lg_factor + kLogMargin};
}

// log2 of a nonzero array read as an integer (in units of its last word),
// rounded down by a margin.
double lg_low(const Array &a) {
  const size_t i = static_cast<size_t>(first_nonzero_word(a));
  if (i == a.size()) fail("lg_low: zero");
  const double lead =
      static_cast<double>(a[i]) + (i + 1 < a.size() ? std::ldexp(static_cast<double>(a[i + 1]), -64) : 0);
  return std::log2(lead) + 64.0 * static_cast<double>(a.size() - 1 - i) - 1e-6;
}

Approx euler_gamma(const Approx &ln2) {
  constexpr int64_t kLgN = 14;
  constexpr u64 kN2 = 1ull << (2 * kLgN);  // N^2
  constexpr int64_t kInt = 745;            // integer words: U, V and C_k N^2 stay below 2^47400
  constexpr int64_t kWide = kInt + kFrac;
  const double lg_n = static_cast<double>(kLgN);

  Array b(kWide, 0), c(kWide, 0), u(kWide, 0), v(kWide, 0), t(kWide);
  b[kInt - 1] = 1;  // B_0 = 1, C_0 = B_0 H_0 = 0
  v = b;
  // error bounds (units of the last word): of B_k, of C_k, of the sums
  LogBound eb, ec, ev, eu;
  const char *what = "gamma";
  u64 k = 1;
  for (;; ++k) {
    const double dk = static_cast<double>(k);
    // stop once the terms shrink by more than four per step and B_k is far
    // below the last word: then the rest of V is below B_k / 3 and the rest
    // of U below 12 B_k / 3
    const double lg_bk = 2.0 * (dk * lg_n - std::lgamma(dk + 1.0) / std::log(2.0));
    if (k > 2 * (1ull << kLgN) && lg_bk < -64.0 * kFrac - 40.0) break;

    // B_k = B_(k-1) N^2 / k^2
    mul_by(b, kN2, what);
    int64_t f = first_nonzero_word(b);
    const u64 rb = morvel_array_idiv(b.data(), b.data(), k * k, kWide, &f);
    eb = lb_add(lb_scale(eb, 2.0 * (lg_n - std::log2(dk))), lb_const(rb ? 0.5 : 0.0));
    // C_k = (C_(k-1) N^2 / k + B_k) / k
    mul_by(c, kN2, what);
    f = first_nonzero_word(c);
    const u64 r1 = morvel_array_idiv(c.data(), c.data(), k, kWide, &f);
    add_to(c, b, what);
    f = first_nonzero_word(c);
    const u64 r2 = morvel_array_idiv(c.data(), c.data(), k, kWide, &f);
    LogBound inner = lb_add(lb_scale(ec, 2.0 * lg_n - std::log2(dk)), lb_const(r1 ? 0.5 : 0.0));
    inner = lb_add(inner, eb);
    ec = lb_add(lb_scale(inner, -std::log2(dk)), lb_const(r2 ? 0.5 : 0.0));
    add_to(u, c, what);
    add_to(v, b, what);
    ev = lb_add(ev, eb);
    eu = lb_add(eu, ec);
  }
  // the truncated tails, far below one unit
  ev = lb_add(ev, lb_const(1.0));
  eu = lb_add(eu, lb_const(1.0));

  // Q = U / V, and its error (eu + Q ev) / (V - ev) in units of the last word
  Approx q{quotient(u, v, kFrac, what), 0};
  const double qv = to_double(q.a) * 1.001;
  const LogBound num = lb_add(eu, lb_scale(ev, std::log2(qv)));
  const double lg_v = lg_low(v);
  if (ev.lg > lg_v - 10) fail("gamma: V not known well enough");
  const double lg_err_q = num.lg - lg_v + 1e-3;  // V - ev >= V (1 - 2^-10)
  if (lg_err_q > 100) fail("gamma: quotient error 2^%.1f units", lg_err_q);
  q.err = 1.0 + std::exp2(lg_err_q);
  std::fprintf(stderr, "gen_constants: gamma: %" PRIu64 " terms, U/V within %.3g units\n", k - 1, q.err);

  // gamma = U/V - 14 ln 2 - eps, 0 < eps < pi e^(-65536): one more unit covers eps
  const Approx ln_n = times(ln2, kLgN, what);
  Approx g = q;
  sub_from(g.a, ln_n.a, what);
  g.err = q.err + ln_n.err + 1.0;
  return g;
}

// ---- the tables -------------------------------------------------------------

// The 1025 words of a table from a value within v.err units: checks that the
// truncation to 1023 fraction words cannot depend on the error. After the
// scaling, words 1024.. of the working value hold what the table drops; when
// word 1024 is neither 0 nor all ones, every value within the bound (far
// below one unit of word 1024) truncates alike.
Array table_words(const Approx &v, int64_t scale_log2, const char *what) {
  Approx s = v;
  if (scale_log2 > 0) {
    mul_by(s.a, 1ull << scale_log2, what);
    s.err *= std::ldexp(1.0, static_cast<int>(scale_log2));
  } else if (scale_log2 < 0) {
    int64_t f = 0;
    morvel_array_idiv(s.a.data(), s.a.data(), 1ull << -scale_log2, kW, &f);
    s.err = s.err * std::ldexp(1.0, static_cast<int>(scale_log2)) + 0.5;
  }
  if (!(s.err < kMaxError)) fail("%s: error bound %g too large", what, s.err);
  const u64 cut = s.a[kKept + 1];
  if (cut == 0 || cut == ~u64{0})
    fail("%s: the truncation lies within the error bound (word %" PRId64 " = %016" PRIx64 ")", what, kKept + 1, cut);
  std::fprintf(stderr, "gen_constants: %s within %.3g units of word %" PRId64 "\n", what, s.err, kFrac);
  Array w(kTableWords, 0);
  for (int64_t i = 0; i <= kKept; ++i) w[static_cast<size_t>(i)] = s.a[static_cast<size_t>(i)];
  return w;
}

// Fixed-point form: integer word, 1023 fraction words, word 1024 zero.
Array fixed_table(const Approx &v, const char *what) { return table_words(v, 0, what); }

// Number form: exponent word, the 1023 fraction words below the leading one.
Array number_table(const Approx &v, const char *what) {
  int64_t p;  // floor(log2 v)
  if (v.a[0] != 0) {
    p = 63 - std::countl_zero(v.a[0]);
  } else {
    if (v.a[1] == 0) fail("%s: value too small", what);
    p = -static_cast<int64_t>(std::countl_zero(v.a[1])) - 1;
    if (p < -63) fail("%s: value too small", what);  // the scaling below is one word multiplier
  }
  Array w = table_words(v, -p, what);
  if (w[0] != 1) fail("%s: normalisation failed", what);
  w[0] = kBias + static_cast<u64>(p);
  return w;
}

Array with_exponent(Array w, int64_t p) {
  w[0] = kBias + static_cast<u64>(p);
  return w;
}

__attribute__((format(printf, 2, 3))) void append(std::string &out, const char *fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  const int length = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(length) + 1);
  std::vsnprintf(out.data() + at, static_cast<size_t>(length) + 1, fmt, again);
  va_end(again);
  out.pop_back();  // the NUL
}

void write_table(std::string &out, const char *name, const char *value, const Array &w) {
  append(out, "\n// %s\nconst std::uint64_t %s[kTableWords] = {\n", value, name);
  for (size_t i = 0; i < w.size(); i += 4) {
    out += "   ";
    for (size_t j = i; j < i + 4 && j < w.size(); ++j) append(out, " 0x%016" PRIX64 ",", w[j]);
    out += '\n';
  }
  out += "};\n";
}

// The file's current contents, or "" when it cannot be read.
std::string contents(const char *path) {
  std::string text;
  std::FILE *f = std::fopen(path, "rb");
  if (f == nullptr) return text;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
  std::fclose(f);
  return text;
}

}  // namespace

int main(int argc, char **argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) fail("usage: gen_constants [--check] <output.cpp>");
  const char *path = argv[argc - 1];

  // pi = 16 atan(1/5) - 4 atan(1/239)
  Approx pi_v = times(arctan_series(5, false), 16, "pi");
  {
    const Approx a239 = times(arctan_series(239, false), 4, "pi");
    sub_from(pi_v.a, a239.a, "pi");
    pi_v.err += a239.err;
  }
  const Approx e_v = napier();
  const Approx ln2_v = times(arctan_series(3, true), 2, "ln 2");
  const Approx ln10_v = plus(times(ln2_v, 3, "ln 10"), times(arctan_series(9, true), 2, "ln 10"), "ln 10");
  const Approx atan_h_v = arctan_series(2, false);
  const Approx atan_q_v = arctan_series(4, false);
  const Approx log_2_10_v = divide(ln10_v, ln2_v, "log2 10");
  const Approx log_10_2_v = divide(ln2_v, ln10_v, "log10 2");
  const Approx gamma_v = euler_gamma(ln2_v);

  const Array pi_w = number_table(pi_v, "pi");
  Array gamma_w = number_table(gamma_v, "gamma");
  if (gamma_w[kKept] + kGammaWord1023Offset != kGammaWord1023)
    fail("gamma: word 1023 is %016" PRIx64 ", expected %016" PRIx64, gamma_w[kKept],
         kGammaWord1023 - kGammaWord1023Offset);
  gamma_w[kKept] = kGammaWord1023;

  struct Table {
    const char *name, *value;
    Array words;
  } tables[] = {
      {"pi", "pi", pi_w},
      {"e", "e = 2.71828...", number_table(e_v, "e")},
      {"ln10", "ln 10", number_table(ln10_v, "ln 10")},
      {"morvel_ln2", "ln 2", number_table(ln2_v, "ln 2")},
      {"atan_h", "atan(1/2)", number_table(atan_h_v, "atan(1/2)")},
      {"atan_q", "atan(1/4)", number_table(atan_q_v, "atan(1/4)")},
      {"gamma", "Euler's constant 0.57721...; word 1023 is ten above the truncated expansion", gamma_w},
      {"pih", "pi/2", with_exponent(pi_w, 0)},
      {"piq", "pi/4", with_exponent(pi_w, -1)},
      {"ln2", "ln 2, fixed point", fixed_table(ln2_v, "ln 2")},
      {"log_2_10", "log2 10, fixed point", fixed_table(log_2_10_v, "log2 10")},
      {"log_10_2", "log10 2, fixed point", fixed_table(log_10_2_v, "log10 2")},
      {"ln_10", "ln 10, fixed point", fixed_table(ln10_v, "ln 10")},
  };

  std::string out =
      "// Generated by tools/generators/gen_constants.cpp (cmake --build <dir> --target\n"
      "// regenerate_constants). Do not edit: every word is computed by the library's\n"
      "// own array arithmetic with a checked error bound. Number form: exponent word,\n"
      "// 1023 fraction words truncated toward zero, word 1024 zero. Fixed-point form:\n"
      "// integer word, 1023 fraction words truncated toward zero, word 1024 zero.\n"
      "#include \"conversion/constants.h\"\n\n"
      "namespace lumval::tables {\n";
  for (const Table &t : tables) write_table(out, t.name, t.value, t.words);
  out += "\n}  // namespace lumval::tables\n";

  if (check) {
    if (contents(path) == out) return 0;
    fail("%s is stale: run cmake --build <dir> --target regenerate_constants", path);
  }
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE *f = std::fopen(tmp.c_str(), "wb");
  if (!f) fail("cannot write %s", tmp.c_str());
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !written) fail("cannot write %s", tmp.c_str());
  if (std::rename(tmp.c_str(), path) != 0) fail("cannot replace %s", path);
  std::fprintf(stderr, "gen_constants: wrote %s\n", path);
  return 0;
}
