// Every routine of the native interface on a fixed table of operands, in the
// flavour of this build, written as words, one line per call (record.h: the
// Linux flavour's record is the reference of the others).
// The table leaves out the calls on which the flavours differ by design
// (ltolv beyond 32 bits, infinity/infinity, infinite operands of the product
// kernels called directly, products above 719 words, the first-nonzero
// counter of an all-zero dividend, rand); those have their own tests in
// flavour_test.cpp. One difference is in the table: the Windows flavour's
// elementary functions return the high 32 bits of the guard word the others
// return, and the check expects exactly that.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernels/settings/flavour.h"
#include "lumval.h"
#include "tests/flavours/record.h"
#include "tests/support/words.h"

using namespace lvtest;

namespace {

// How the Linux record turns into this flavour's expectation.
enum class Rule { same, guard32 };

// One call as recorded: the key names it, the rule says how the Linux record's line maps to this
// flavour, and the words are its outputs in order.
struct Line {
  std::string key;
  Rule rule;
  Words words;  // the outputs, the returned value last
};

// Filled by emit in call order; main turns entry i into text line i, so the lambda's index i
// refers to the same call in both.
std::vector<Line> lines;
// Runs across every emit, so keys stay unique when a name and precision repeat; inserting or
// moving a call renumbers every later key.
int64_t serial = 0;

// A key looks like "add #12 n=3".
void emit(const std::string &name, int64_t n, Rule rule, Words words) {
  lines.push_back({name + " #" + std::to_string(serial++) + " n=" + std::to_string(n), rule, std::move(words)});
}

// Joins the parts in the order given, so a line's word layout follows the order of its parts.
Words cat(std::initializer_list<Words> parts) {
  Words all;
  for (const Words &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Storage that shows which words a routine left as they were.
Words marked(size_t count) {
  // Word i is 0xA5A5A5A5A5A5A5A5 XOR i times 0x0101010101010101: word 1 is 0xA4A4A4A4A4A4A4A4,
  // word 2 0xA7A7A7A7A7A7A7A7. A word the routine never writes keeps its pattern in the record.
  Words w(count);
  for (size_t i = 0; i < count; ++i) w[i] = 0xA5A5A5A5A5A5A5A5ull ^ (i * 0x0101010101010101ull);
  return w;
}

// The two's-complement bits of v, so -1 is recorded as ffffffffffffffff.
uint64_t u(int64_t v) { return static_cast<uint64_t>(v); }

// ---- operands ------------------------------------------------------------------

const int64_t kPrecisions[] = {1, 2, 3, 4, 7, 16, 41};
const int64_t kFunctionPrecisions[] = {1, 2, 3, 5, 12};

// A zero or infinity exponent word over a nonzero mantissa word, so the record shows how each
// routine treats the mantissa of a special.
Words special(int64_t n, uint64_t exp_word) { return num(n, exp_word, {0x123456789ABCDEF0ull}); }

// Finite numbers of both signs and a spread of exponents, and the specials.
std::vector<Words> operands(Rng &rng, int64_t n, bool specials) {
  std::vector<Words> v;
  // The draws from rng happen here in order; changing a count here changes every later random
  // operand of the run.
  for (int k = 0; k < 6; ++k) v.push_back(random_number(rng, n, -70, 70));
  v.push_back(random_number(rng, n, -3, 3));
  v.push_back(num(n, kBias));                   // 1
  v.push_back(num(n, kBias | kSign, {~0ull}));  // -(2 - 2^-64)
  if (specials) {
    // Exponent words 0, kSign, kInf and kInf|kSign give +0, -0, +infinity and -infinity.
    for (uint64_t e : {uint64_t{0}, kSign, kInf, kInf | kSign}) v.push_back(special(n, e));
  }
  return v;
}

// The exponent field masked by kInf decides: all zero is a zero, all of kInf an infinity, whatever
// the mantissa.
bool is_zero(const Words &x) { return (x[0] & kInf) == 0; }
bool is_inf(const Words &x) { return (x[0] & kInf) == kInf; }

// ---- the arithmetic core -----------------------------------------------------------

using Binary = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);

void core(Rng &rng) {
  const struct {
    const char *name;
    Binary f;
    // False for the product kernels, whose infinite operands differ by flavour and are left to
    // flavour_test.cpp.
    bool infinities;  // infinite operands are common to the flavours
  } binaries[] = {
      {"add", morvel_float_add, true},      {"sub", morvel_float_sub, true},      {"mul", morvel_float_mul, true},
      {"mul_h", morvel_float_mul_h, false}, {"mul_k", morvel_float_mul_k, false}, {"div", morvel_float_div, true},
  };
  for (int64_t n : kPrecisions) {
    const std::vector<Words> xs = operands(rng, n, true);
    for (const auto &b : binaries) {
      for (const Words &x : xs) {
        for (const Words &y : xs) {
          if (!b.infinities && (is_inf(x) || is_inf(y))) continue;
          // Infinity divided by infinity is the one division result that differs by flavour.
          if (b.f == morvel_float_div && is_inf(x) && is_inf(y)) continue;
          // Each destination starts marked so that a word the routine skips shows; the returned
          // word goes last.
          Words c = marked(static_cast<size_t>(n + 1));
          const uint64_t g = b.f(c.data(), x.data(), y.data(), n);
          emit(b.name, n, Rule::same, cat({c, {g}}));
        }
      }
      // the destination is an operand
      Words c = xs[0];
      // The destination is also the first operand, so this checks a routine that reads and writes
      // the same words.
      const uint64_t g = b.f(c.data(), c.data(), xs[1].data(), n);
      emit(b.name, n, Rule::same, cat({c, {g}}));
    }
    for (const Words &x : xs) {
      for (const Words &y : xs) emit("lt", n, Rule::same, {u(morvel_float_lt(x.data(), y.data(), n))});
      const int64_t factors[] = {0, 1, 3, -7, 1000000007, INT64_MAX, INT64_MIN};
      for (int64_t k : factors) {
        Words c = marked(static_cast<size_t>(n + 1));
        // A braced list is evaluated left to right, so the first c is copied before the call: the
        // line holds the marked words, the return, then the words as written.
        emit("imul", n, Rule::same, cat({c, {morvel_float_imul(c.data(), x.data(), k, n)}, c}));
        Words q = marked(static_cast<size_t>(n + 1));
        emit("idiv", n, Rule::same, cat({q, {morvel_float_idiv(q.data(), x.data(), k, n)}, q}));
      }
      // Guard words below, at and just above the halfway word 0x8000000000000000, plus the
      // extremes 0 and all ones.
      const uint64_t guards[] = {0, 1, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, 0x8000000000000001ull, ~0ull};
      const struct {
        const char *name;
        void (*f)(uint64_t *, uint64_t, int64_t);
      } roundings[] = {{"round_near", morvel_float_round_near},
                       {"round_plus", morvel_float_round_plus},
                       {"round_minus", morvel_float_round_minus},
                       {"round_chop", morvel_float_round_chop}};
      for (const auto &r : roundings) {
        for (uint64_t g : guards) {
          // Rounding works in place, so each call gets a fresh copy of x.
          Words c = x;
          r.f(c.data(), g, n);
          emit(r.name, n, Rule::same, c);
        }
      }
    }
    // All within 32 bits, since ltolv beyond 32 bits differs by flavour.
    const int64_t integers[] = {0, 1, -1, 5, INT32_MAX, INT32_MIN, -123456789};
    for (int64_t v : integers) {
      Words c = marked(static_cast<size_t>(n + 1));
      morvel_float_ltolv(c.data(), v, n);
      emit("ltolv", n, Rule::same, c);
    }
    // Full 64-bit values, including the top bit and all ones.
    const uint64_t unsigned_integers[] = {0, 1, ~uint64_t{0}, 0x8000000000000000ull, 0x0123456789ABCDEFull};
    for (uint64_t v : unsigned_integers) {
      Words c = marked(static_cast<size_t>(n + 1));
      morvel_float_ulong(c.data(), v, n);
      emit("ulong", n, Rule::same, c);
    }
  }
}

// ---- fixed-point arrays ----------------------------------------------------------

void arrays(Rng &rng) {
  for (int64_t w : {1ll, 2ll, 3ll, 5ll, 17ll, 64ll}) {
    for (int k = 0; k < 8; ++k) {
      Words a(static_cast<size_t>(w)), b(static_cast<size_t>(w));
      random_mantissa(rng, a.data(), w);
      random_mantissa(rng, b.data(), w);
      const Binary ops[] = {morvel_array_add, morvel_array_sub, morvel_array_mul, morvel_array_mul_h,
                            morvel_array_mul_k};
      const char *names[] = {"array_add", "array_sub", "array_mul", "array_mul_h", "array_mul_k"};
      for (size_t i = 0; i < 5; ++i) {
        Words c = marked(static_cast<size_t>(w));
        const uint64_t r = ops[i](c.data(), a.data(), b.data(), w);
        emit(names[i], w, Rule::same, cat({c, {r}}));
      }
      // The fourth factor is a fresh draw, taken from the shared generator.
      const uint64_t factors[] = {0, 3, ~uint64_t{0}, rng()};
      for (uint64_t m : factors) {
        Words c = marked(static_cast<size_t>(w));
        emit("array_imul", w, Rule::same, cat({c, {morvel_array_imul(c.data(), a.data(), m, w)}}));
      }
      // the divisions keep their counter exact (the first nonzero word), as
      // the library's series do
      const uint64_t divisors[] = {1, 7, ~uint64_t{0}, rng() | 1};
      for (uint64_t d : divisors) {
        Words x = a;
        // Clears the low-indexed half: for w = 5 words 0 and 1 become 0, so the first nonzero word
        // is 2 unless a[2] is also 0.
        for (int64_t z = 0; z < w / 2; ++z) x[static_cast<size_t>(z)] = 0;
        int64_t first = 0;
        while (first < w && x[static_cast<size_t>(first)] == 0) ++first;
        // An all-zero dividend is skipped, since its counter behaviour differs by flavour.
        if (first == w) continue;
        Words q = marked(static_cast<size_t>(w));
        const uint64_t r = morvel_array_idiv(q.data(), x.data(), d, w, &first);
        // The quotient, the returned word and the counter as the routine left it.
        emit("array_idiv", w, Rule::same, cat({q, {r, u(first)}}));
      }
    }
  }
}

// ---- conversions and decimal output ------------------------------------------------

void conversions() {
  // Includes text beyond the double range (-7.25e+310, 1e1000000) and a value with no digit before
  // the point.
  const char *decimals[] = {"0",
                            "1",
                            "-2.5",
                            "3.14159265358979323846264338327950288",
                            "1e-300",
                            "-7.25e+310",
                            "123456789012345678901234567890",
                            ".5",
                            "1e1000000"};
  const char *hexes[] = {"3fffffffffffffff", "c000000000000000:8000000000000000",
                         "4000000000000001:0123456789abcdef:fedcba9876543210"};
  const char *names[] = {"pi", "PI", "e", "NAPIER", "ln2", "LN10", "atan_h", "atan_q", "g"};
  const char *expressions[] = {"1+2*3", "(1/3)-(2/7)", "#pi*2", "-(4-5)/3", "@4000000000000000*1.5", "2*(3+(4/5))"};
  const double doubles[] = {0.0, -0.0, 1.0, -1.5, 0.1, 1e308, 4.9e-324, 2.2250738585072014e-308, 1.0 / 3.0};
  for (int64_t n : kPrecisions) {
    const size_t words = static_cast<size_t>(n + 1);
    for (const char *t : decimals) {
      Words c = marked(words);
      morvel_float_atolv(t, c.data(), n);
      emit(std::string("atolv ") + t, n, Rule::same, c);
    }
    for (const char *t : hexes) {
      Words c = marked(words);
      morvel_float_htolv(t, c.data(), n);
      emit(std::string("htolv ") + t, n, Rule::same, c);
    }
    for (const char *t : names) {
      Words c = marked(words);
      morvel_float_ctolv(t, c.data(), n);
      emit(std::string("ctolv ") + t, n, Rule::same, c);
    }
    for (const char *t : expressions) {
      Words c = marked(words);
      const int64_t token = morvel_float_etolv(t, c.data(), n);
      // The returned token count is appended after the number's words.
      emit(std::string("etolv ") + t, n, Rule::same, cat({c, {u(token)}}));
    }
    for (double d : doubles) {
      Words c = marked(words);
      morvel_float_dtolv(d, c.data(), n);
      // Records the words from the double and the bits of the double read back from them.
      emit("dtolv lvtod", n, Rule::same, cat({c, {bits_of(morvel_float_lvtod(c.data()))}}));
    }
    // decimal output of a few values: digit array, exponent, both texts
    for (const char *t : {"0", "-2.5", "3.14159265358979323846264338327950288", "1e-300", "123456789.5"}) {
      Words x(words);
      morvel_float_atolv(t, x.data(), n);
      for (uint64_t places : {0ull, 5ull, 30ull}) {
        Words digits(static_cast<size_t>(n + 2));
        int64_t e10 = 0;
        morvel_convert_pow(x.data(), &e10, digits.data(), n);
        // Kept before formatting, and each formatter gets its own copy, so the record holds
        // convert_pow's digits and neither formatter sees what the other left.
        const Words digits_out = digits;
        // Low bits are the digit-array length, bits 16 up the places, the top bit the sign: n = 3,
        // 5 places, negative gives 5 | 5 << 16 | kSign.
        const uint64_t control = static_cast<uint64_t>(n + 2) | (places << 16) | ((x[0] & kSign) ? kSign : 0);
        std::vector<char> sci(4096), fix(4096);
        Words d1 = digits, d2 = digits;
        morvel_scientific_format(control, d1.data(), e10, sci.data());
        morvel_fixed_format(control, d2.data(), e10, fix.data());
        Words text;
        for (const char *s : {sci.data(), fix.data()}) {
          // Each text's bytes become one word each with a closing 0, so both texts fit in one word
          // list.
          for (size_t i = 0; s[i] != 0; ++i) text.push_back(static_cast<unsigned char>(s[i]));
          text.push_back(0);
        }
        emit(std::string("decimal ") + t, n, Rule::same, cat({digits_out, {u(e10)}, text}));
      }
    }
  }
}

// ---- elementary functions --------------------------------------------------------

using Function = uint64_t (*)(uint64_t *, const uint64_t *, int64_t, uint64_t *);
using TableFunction = uint64_t (*)(uint64_t *, const uint64_t *, int64_t, uint64_t *, uint64_t *);

// The exponent field at least kBias, the exponent word of 1, means |x| >= 1; infinities also pass.
bool at_least_one(const Words &x) { return (x[0] & kInf) >= kBias; }

void functions() {
  const char *positives[] = {"0.001", "0.5", "0.75", "1", "1.5", "2", "10", "123.456", "1e20"};
  const char *signed_values[] = {"0", "-0.3", "0.3", "-1.25", "3", "-40.5", "100", "1e-25"};
  for (int64_t n : kFunctionPrecisions) {
    const size_t words = static_cast<size_t>(n + 1);
    // Sized from n; the table starts zeroed.
    Words work(static_cast<size_t>(5 * n + 10));
    Words table(static_cast<size_t>(500 * (n + 2)), 0);
    // The line holds the input, the result words and the returned guard word.
    const auto run = [&](const char *name, const Words &x, Rule rule, const std::function<uint64_t(uint64_t *)> &f) {
      Words r = marked(words);
      const uint64_t g = f(r.data());
      emit(name, n, rule, cat({x, r, {g}}));
    };
    for (const char *t : positives) {
      const Words x = from_text(t, n);
      run("sqrt", x, Rule::guard32, [&](uint64_t *r) { return morvel_float_sqrt(r, x.data(), n, work.data()); });
      run("log", x, Rule::guard32,
          [&](uint64_t *r) { return morvel_float_log(r, x.data(), n, work.data(), table.data()); });
      for (const char *e : {"0.5", "-2.25", "3"}) {
        const Words y = from_text(e, n);
        // the exponential's guard word: 32 bits for a positive argument
        const Rule rule = at_least_one(x) == !(y[0] & kSign) ? Rule::guard32 : Rule::same;
        run("pow", cat({x, y}), rule,
            [&](uint64_t *r) { return morvel_float_pow(r, x.data(), y.data(), n, work.data(), table.data()); });
      }
      for (int64_t e : {0ll, 1ll, 5ll, -3ll}) {
        run("pow_long", cat({x, {u(e)}}), Rule::guard32,
            [&](uint64_t *r) { return morvel_float_pow_long(r, x.data(), e, n, work.data()); });
      }
    }
    for (const char *t : signed_values) {
      const Words x = from_text(t, n);
      // A zero of either sign counts as not positive.
      const bool positive = !(x[0] & kSign) && !is_zero(x);
      run("exp", x, positive ? Rule::guard32 : Rule::same,
          [&](uint64_t *r) { return morvel_float_exp(r, x.data(), n, work.data()); });
      const Function trig[] = {morvel_float_sin, morvel_float_cos};
      run("sin", x, Rule::guard32, [&](uint64_t *r) { return trig[0](r, x.data(), n, work.data()); });
      run("cos", x, Rule::guard32, [&](uint64_t *r) { return trig[1](r, x.data(), n, work.data()); });
      run("atan", x, Rule::guard32,
          [&](uint64_t *r) { return morvel_float_atan(r, x.data(), n, work.data(), table.data()); });
      Words small = x;
      // Keeps the sign and mantissa and sets the exponent word to kBias - 2; a zero stays zero.
      if (!is_zero(small)) small[0] = (small[0] & kSign) | (kBias - 2);  // |x| in [1/4, 1/2)
      run("asin", small, Rule::guard32,
          [&](uint64_t *r) { return morvel_float_asin(r, small.data(), n, work.data()); });
      // ceil and floor return nothing, so their guard word is recorded as 0.
      run("ceil", x, Rule::same, [&](uint64_t *r) {
        morvel_float_ceil(r, x.data(), n, work.data());
        return 0;
      });
      run("floor", x, Rule::same, [&](uint64_t *r) {
        morvel_float_floor(r, x.data(), n, work.data());
        return 0;
      });
      Words ip = marked(words), fp = marked(words);
      morvel_float_modf(x.data(), ip.data(), fp.data(), n);
      emit("float_modf", n, Rule::same, cat({x, ip, fp}));
      const Words y = from_text("0.7", n);
      run("fmod", x, Rule::same, [&](uint64_t *r) { return morvel_float_fmod(r, x.data(), y.data(), n, work.data()); });
      // Preset so a low word the routine never writes shows as 0xDEAD.
      uint64_t low = 0xDEAD;
      Words t2 = marked(words);
      const int64_t bits = morvel_modf(x.data(), t2.data(), &low, n);
      emit("modf", n, Rule::same, cat({t2, {low, u(bits)}}));
      // Reduction is recorded only for nonnegative x; k starts at -1 so an unwritten counter
      // shows.
      if (!(x[0] & kSign)) {
        for (int64_t mode : {2ll, 3ll}) {
          Words dst = marked(words);
          int64_t k = -1;
          const int64_t q = morvel_add_reduction(x.data(), mode, dst.data(), n, &k);
          emit("add_reduction", n, Rule::same, cat({dst, {u(k), u(q)}}));
        }
      }
    }
    // the series machinery
    for (int64_t e : {-1ll, -3ll, -20ll, -32ll}) {
      // The term counts take the word count m = n + 1 and each exponent e.
      const int64_t m = n + 1;
      emit("taylor_tranc", m, Rule::same,
           {u(morvel_taylor_tranc_sin(m, e)), u(morvel_taylor_tranc_cos(m, e)), u(morvel_taylor_tranc_exp(m, e)),
            u(morvel_taylor_tranc_log(m, e)), u(morvel_taylor_tranc_atan(m, e)), u(morvel_taylor_tranc_sin_calc(m, e)),
            u(morvel_taylor_tranc_cos_calc(m, e)), u(morvel_taylor_tranc_exp_calc(m, e)),
            u(morvel_taylor_tranc_log_calc(m, e)), u(morvel_taylor_tranc_atan_calc(m, e))});
    }
    // A zeroed table built for n + 2 words; only its first 20 * (n + 2) words go into the record.
    Words fresh(static_cast<size_t>(500 * (n + 2)), 0);
    morvel_init_reciprocal_table(fresh.data(), n + 2);
    emit("init_reciprocal_table", n, Rule::same, Words(fresh.begin(), fresh.begin() + 20 * (n + 2)));
    for (int64_t k : {1ll, 2ll, 9ll}) {
      for (int64_t sign : {1ll, 0ll}) {
        Words p = marked(static_cast<size_t>(n + 2));
        // Word 0 starts at zero; the others keep their marks.
        p[0] = 0;
        morvel_invadd(p.data(), k, fresh.data(), sign, n + 2);
        emit("invadd", n, Rule::same, p);
      }
    }
    const Words y = from_text("0.3", n + 1);
    Words a = marked(static_cast<size_t>(n + 3));
    morvel_lumval_to_array(y.data(), -2, a.data(), n + 2);
    emit("lumval_to_array", n, Rule::same, a);
    // c starts as a copy of a; the complement writes c from a, then the shift and conversion work
    // on c in turn, each step recorded after the last.
    Words c = a;
    morvel_array_2s_complement(a.data(), c.data(), n + 2);
    morvel_sll_onebit(c.data(), n + 2);
    emit("2s_complement sll_onebit", n, Rule::same, c);
    morvel_array_to_lumval(c.data(), n + 1);
    emit("array_to_lumval", n, Rule::same, c);
    const int64_t m = n + 1;
    const Words yr = from_text("0.2", m);
    // dst is not re-marked between the array functions, so a word one leaves unwritten carries the
    // previous routine's value into the next line.
    Words dst = marked(static_cast<size_t>(m + 1));
    morvel_array_exp(yr.data(), dst.data(), m);
    emit("array_exp", m, Rule::same, dst);
    morvel_array_sin(yr.data(), dst.data(), m);
    emit("array_sin", m, Rule::same, dst);
    morvel_array_cos(yr.data(), dst.data(), m);
    emit("array_cos", m, Rule::same, dst);
    Words rt(static_cast<size_t>(500 * (m + 1)), 0);
    morvel_array_log(yr.data(), dst.data(), rt.data(), m);
    emit("array_log", m, Rule::same, dst);
    morvel_load_ln2(kBias + 5, dst.data(), m);
    emit("load_ln2", m, Rule::same, dst);
    Words at = from_text("7.5", m);
    // The flags from the reduction are passed to atan_recover after the Horner step, on the same
    // at and s, so these three run in this order.
    const int64_t flags = morvel_atan_arg_reduction(at.data(), m);
    Words s = marked(static_cast<size_t>(m + 1));
    Words at_table(static_cast<size_t>(500 * (m + 1)), 0);
    morvel_atan_horner(at.data(), s.data(), at_table.data(), m);
    morvel_atan_recover(s.data(), flags, m);
    emit("atan steps", m, Rule::same, cat({at, s, {u(flags)}}));
  }
}

// ---- the Fortran formatter --------------------------------------------------------

void fortran() {
  for (int64_t n : {2ll, 5ll}) {
    for (const char *t : {"0", "-2.5", "3.14159265358979323846264338327950288", "1e-30"}) {
      const Words x = from_text(t, n);
      for (const char *ins : {"E12.4", "F8.2", "E", "F.3", "Z", "E30.20", "Q"}) {
        // The whole 48-byte buffer is recorded, so any byte the formatter leaves keeps '#'.
        std::vector<char> out(48, '#');
        morvel_float_fortran_format(out.data(), ins, x.data(), n, 40);
        Words text(out.begin(), out.end());
        emit(std::string("fortran_format ") + ins + " " + t, n, Rule::same, text);
      }
    }
  }
}

// Words print in hex without leading zeros: {1, 255} becomes "key: 1 ff".
std::string format_line(const Line &l) {
  std::string s = l.key + ":";
  char buf[24];
  for (uint64_t w : l.words) {
    std::snprintf(buf, sizeof buf, " %" PRIx64, w);
    s += buf;
  }
  return s;
}

// The Linux record's line as this flavour gives it: the Windows flavour's
// functions return the high half of the recorded guard word, the last word.
std::string expected_here(const Line &l, const std::string &recorded) {
  // Only guard32 lines on the Windows flavour change; every other line must match the record as it
  // stands.
  if (l.rule != Rule::guard32 || !lumval::flavour_windows) return recorded;
  // The guard word is a line's last word, so the text after the last blank is exactly it.
  const size_t blank = recorded.rfind(' ');
  if (blank == std::string::npos) return recorded;
  char buf[24];
  const uint64_t guard = std::strtoull(recorded.c_str() + blank + 1, nullptr, 16);
  std::snprintf(buf, sizeof buf, "%" PRIx64, guard >> 32);
  // A recorded "...: 3ff 123456789abcdef0" becomes "...: 3ff 12345678".
  return recorded.substr(0, blank + 1) + buf;
}

}  // namespace

int main(int argc, char **argv) {
  // One fixed seed, and core then arrays draw from it in this order, so the operands match the
  // record only while this order stays.
  Rng rng(20240611);
  core(rng);
  arrays(rng);
  conversions();
  functions();
  fortran();
  std::vector<std::string> text;
  // text[i] comes from lines[i], the pairing the lambda below relies on.
  for (const Line &l : lines) text.push_back(format_line(l));
  return record_or_check(argc, argv, text,
                         [](size_t i, const std::string &recorded) { return expected_here(lines[i], recorded); });
}
