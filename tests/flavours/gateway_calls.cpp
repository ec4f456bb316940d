// Every gateway on a fixed table of arguments, run in our MEX host in the
// flavour of this build, written as words (every argument array after the
// call, and the created result), one line per call (record.h: the Linux
// flavour's record is the reference of the others).
// Left out: the expression gateway (no Windows build of it) and the random
// gateway (the C libraries' generators differ); the integer-to-number
// gateway takes values of 32 bits, the range common to the flavours.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "lumval.h"
#include "tests/flavours/record.h"
#include "tests/mex/harness.h"

using namespace mextest;
using lvtest::kBias;
using lvtest::kSign;

namespace {

// Holds one line per gateway call, in call order. main passes them to record_or_check, which
// compares line i with line i of the record, so adding or removing a call shifts every later
// comparison.
std::vector<std::string> lines;

// Writes each word as a blank and then lowercase hexadecimal without leading zeros, so {0x10, 0}
// becomes " 10 0". The 24-byte buffer holds the blank, at most 16 digits and the NUL.
std::string words_text(const Words &w) {
  std::string s;
  char buf[24];
  for (uint64_t x : w) {
    std::snprintf(buf, sizeof buf, " %" PRIx64, x);
    s += buf;
  }
  return s;
}

// Runs the gateway and records its status, its error identifier, every
// argument's words and the created result.
void run(const std::string &gateway, const std::string &what, int nlhs, const std::vector<Array> &args) {
  // The arguments stay owned by args; only their pointers are handed to the gateway.
  std::vector<const mxArray *> prhs;
  for (const Array &a : args) prhs.push_back(a.get());
  // Gives at least one slot even when nlhs is 0, so plhs[0] can be read after the call; a gateway
  // that creates no result leaves it null and the line ends with the argument words.
  std::vector<mxArray *> plhs(nlhs > 1 ? nlhs : 1, nullptr);
  const Plugin &p = plugin(gateway);
  std::string line = gateway + " " + what + ":";
  if (p.entry == nullptr) {
    line += " not loaded";
  } else {
    // The output arguments are marked arrays that the gateway fills in place, which is why every
    // argument is read back after the call rather than before.
    const int status = mxhost_call(p.entry, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
    // A nonzero status adds the host's error identifier, so a failing call still gives a line that
    // can be compared.
    line += " status " + std::to_string(status) + (status ? std::string(" ") + mxhost_error_identifier() : "");
    for (const Array &a : args) line += " |" + words_text(read(a.get()));
    if (plhs[0] != nullptr) {
      const Array lhs(plhs[0]);
      // Text results are written as characters and int32 results as a decimal; any other class is
      // written as words, like the arguments.
      switch (mxhost_class(lhs.get())) {
        case mxhost_char:
          line += " = " + chars(lhs.get());
          break;
        case mxhost_int32:
          line += " = " + std::to_string(*static_cast<const int32_t *>(mxGetData(lhs.get())));
          break;
        default:
          line += " =" + words_text(read(lhs.get()));
      }
    }
  }
  lines.push_back(line);
}

// Lays count random numbers of width w end to end in one array, each with an exponent in [lo, hi].
Array numbers(lvtest::Rng &rng, size_t count, int64_t w, int64_t lo = -3, int64_t hi = 3) {
  Words all;
  for (size_t i = 0; i < count; ++i) {
    const Words x = lvtest::random_number(rng, w, lo, hi);
    all.insert(all.end(), x.begin(), x.end());
  }
  return words(all);
}

Array number(const char *text, int64_t n) { return words(lvtest::from_text(text, n)); }

Array d(double v) { return dbl(v); }

void scalar_gateways(lvtest::Rng &rng) {
  for (int64_t n : {1, 2, 5, 17}) {
    const std::string at = "n=" + std::to_string(n);
    // Each number at n takes n + 1 words, so an output marked with nw has room for exactly one
    // number.
    const size_t nw = static_cast<size_t>(n + 1);
    for (const char *gw : {"morvel_float_add", "morvel_float_sub", "morvel_float_mul", "morvel_float_div"}) {
      for (int k = 0; k < 6; ++k)
        run(gw, at, 0, args(marked(nw), numbers(rng, 1, n, -70, 70), numbers(rng, 1, n, -70, 70), d(n)));
    }
    for (int k = 0; k < 4; ++k) run("morvel_float_lt", at, 1, args(numbers(rng, 1, n), numbers(rng, 1, n), d(n)));
    for (double v : {0.0, 1.0, -7.9, 2147483647.0, -2147483648.0, 12345.5})
      run("morvel_float_ltolv", at, 0, args(marked(nw), d(v), d(n)));
    for (double v : {0.1, -1e300, 5e-324, 3.0}) run("morvel_float_dtolv", at, 0, args(d(v), marked(nw), d(n)));
    run("morvel_float_lvtod", at, 1, args(numbers(rng, 1, n)));
    // "nope" is not a constant name, so this call records the error path's status and identifier.
    for (const char *name : {"pi", "ln2", "atan_q", "nope"})
      run("morvel_float_ctolv", at, 0, args(text(name), marked(nw), d(n)));
    for (const char *v : {"0", "-2.5", "3.14159265358979323846264338327950288", "1e-300"}) {
      // The gateway writes its digits into nw + 1 words and its decimal exponent into one word;
      // the same conversion is then run directly to obtain inputs for the two format gateways.
      run("morvel_convert_pow", at, 0, args(number(v, n), marked(1), marked(nw + 1), d(n)));
      Words digits(nw + 1);
      int64_t e10 = 0;
      Words x(nw);
      morvel_float_atolv(v, x.data(), n);
      morvel_convert_pow(x.data(), &e10, digits.data(), n);
      // Packs the digit array's length, 20 shifted to bit 16, and x's sign bit; at n = 2 this is 4
      // | 0x140000 = 0x140004, with kSign added for "-2.5".
      const uint64_t control = (nw + 1) | (uint64_t{20} << 16) | (x[0] & kSign);
      for (const char *gw : {"morvel_scientific_format", "morvel_fixed_format"})
        run(gw, at, 1, args(words({control}), words(digits), words({static_cast<uint64_t>(e10)})));
    }
  }
}

void function_gateways() {
  for (int64_t n : {2, 4, 11}) {
    const std::string at = "n=" + std::to_string(n);
    // Zeroed scratch sizes: at n = 2 the work array is 20 words and the table 2000 words; at n =
    // 11 they are 65 and 6500.
    const size_t nw = static_cast<size_t>(n + 1), work = static_cast<size_t>(5 * n + 10),
                 table = static_cast<size_t>(500 * (n + 2));
    for (const char *x : {"0.25", "0.75", "2", "-0.5", "10.5"}) {
      for (const char *gw :
           {"morvel_float_sqrt", "morvel_float_exp", "morvel_float_sin", "morvel_float_cos", "morvel_float_asin"})
        run(gw, at, 0, args(marked(nw), number(x, n), d(n), zeros(work)));
      for (const char *gw : {"morvel_float_log", "morvel_float_atan"})
        run(gw, at, 0, args(marked(nw), number(x, n), d(n), zeros(work), zeros(table)));
      // Raises each x to 1.5, including -0.5, so the status of a negative base is recorded.
      run("morvel_float_pow", at, 0, args(marked(nw), number(x, n), number("1.5", n), d(n), zeros(work), zeros(table)));
    }
  }
}

void vector_gateways(lvtest::Rng &rng) {
  for (int64_t w : {1, 3, 9}) {
    const std::string at = "w=" + std::to_string(w);
    const size_t nw = static_cast<size_t>(w + 1);
    // The arrays always hold five numbers, so a length of 0 or 1 uses less than what is passed; 0
    // exercises an empty vector.
    for (double len : {0.0, 1.0, 5.0}) {
      for (const char *gw : {"morvel_mex_sum_vector", "morvel_mex_prod_vector"})
        run(gw, at, 0, args(marked(nw), numbers(rng, 5, w), d(len), d(w)));
      for (const char *gw : {"morvel_mex_plus_vv", "morvel_mex_times_vv"})
        run(gw, at, 0, args(marked(5 * nw), numbers(rng, 5, w), numbers(rng, 5, w), d(len), d(w)));
      for (const char *gw : {"morvel_mex_plus_vs", "morvel_mex_times_vs"})
        run(gw, at, 0, args(marked(5 * nw), numbers(rng, 5, w), numbers(rng, 1, w), d(len), d(w)));
      run("morvel_mex_dot", at, 0, args(marked(nw), numbers(rng, 10, w), d(len), d(w), marked(nw)));
      // len + 1 gives sizes 1, 2 and 6 within output room for six numbers.
      run("morvel_mex_hilb", at, 0, args(marked(6 * nw), d(len + 1), d(w)));
    }
    for (const char *gw : {"morvel_mex_sum_matrix", "morvel_mex_prod_matrix"})
      run(gw, at, 0, args(marked(4 * nw), numbers(rng, 12, w), d(3), d(4), d(w)));
    // A 2-by-3 matrix times a 3-by-3 matrix: 6 and 9 input numbers and room for the 6-number
    // product.
    run("morvel_mex_mtimes", at, 0,
        args(marked(6 * nw), numbers(rng, 6, w), numbers(rng, 9, w), d(2), d(3), d(3), d(w), marked(nw)));
  }
}

void matrix_gateways(lvtest::Rng &rng) {
  for (int64_t w : {1, 2, 6}) {
    const std::string at = "w=" + std::to_string(w);
    const size_t nw = static_cast<size_t>(w + 1);
    for (double n : {1.0, 3.0, 4.0}) {
      // k is the matrix order; the det, lu and inv inputs are sized from k * k.
      const size_t k = static_cast<size_t>(n);
      run("morvel_mex_det", at, 0, args(numbers(rng, k * k, w), d(n), d(w), marked(nw)));
      run("morvel_mex_lu", at, 0, args(numbers(rng, k * k, w), d(n), d(n), marked(k), d(w), marked((k + 2) * nw)));
      run("morvel_mex_inv", at, 0, args(numbers(rng, 2 * k * k, w), d(n), d(w), marked(2 * nw)));
      // k(k + 2) numbers hold the k-by-k matrix and its two right-hand-side columns, matching
      // d(2).
      run("morvel_mex_gaussian_elimination", at, 0,
          args(numbers(rng, k * (k + 2), w), d(n), d(2), d(w), marked(2 * nw)));
    }
    for (const auto &[m, n] : {std::pair{3.0, 2.0}, std::pair{2.0, 3.0}, std::pair{3.0, 3.0}}) {
      // Room for 16 numbers covers each of the 3-by-2, 2-by-3 and 3-by-3 factors.
      const size_t mm = static_cast<size_t>(m), nn = static_cast<size_t>(n), cells = 16 * nw;
      run("morvel_mex_qr", at, 0,
          args(numbers(rng, mm * nn, w), d(m), d(n), d(w), marked(cells), marked(cells), d(1), d(1)));
      run("morvel_mex_svd", at, 0,
          args(numbers(rng, mm * nn, w), d(m), d(n), d(w), marked(cells), marked(cells), marked(cells), d(1), d(1)));
    }
  }
}

// The factorisations beyond the square random matrices above: tall, wide,
// single-row and single-column shapes, the option flags, no right-hand side,
// and exact matrices with zero pivots, dependent columns and zero columns.
Array values(const std::vector<double> &v, int64_t w) { return words(lvtest::run_of(v, w)); }

// Shapes put the row count first; each output is sized from m, n and nw for its factor.
void factorisations(lvtest::Rng &rng) {
  using Shape = std::pair<size_t, size_t>;
  for (int64_t w : {1, 2, 3}) {
    const std::string at = "w=" + std::to_string(w);
    const size_t nw = static_cast<size_t>(w + 1);
    for (const auto &[m, n] : {Shape{5, 3}, Shape{3, 5}, Shape{1, 3}, Shape{3, 1}})
      run("morvel_mex_lu", at, 0,
          args(numbers(rng, m * n, w), d(m), d(n), marked(m), d(static_cast<double>(w)), marked((m + 2) * nw)));
    run("morvel_mex_det", at, 0, args(numbers(rng, 25, w), d(5), d(static_cast<double>(w)), marked(nw)));
    run("morvel_mex_gaussian_elimination", at, 0,
        args(numbers(rng, 9, w), d(3), d(0), d(static_cast<double>(w)), marked(2 * nw)));
    for (const auto &[m, n] : {Shape{4, 3}, Shape{4, 1}, Shape{2, 4}})
      run("morvel_mex_qr", at, 0,
          args(numbers(rng, m * n, w), d(m), d(n), d(static_cast<double>(w)), marked(m * n * nw), marked(m * n * nw),
               d(1), d(1)));
    // Asks for only one of the two QR factors in turn; the unwanted output is still passed, with
    // its room unchanged.
    for (const auto &[want_q, want_r] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}})
      run("morvel_mex_qr", at, 0,
          args(numbers(rng, 12, w), d(4), d(3), d(static_cast<double>(w)), marked(12 * nw), marked(9 * nw), d(want_q),
               d(want_r)));
    for (const auto &[m, n] :
         {Shape{4, 3}, Shape{5, 2}, Shape{2, 2}, Shape{3, 5}, Shape{2, 4}, Shape{1, 3}, Shape{1, 1}})
      run("morvel_mex_svd", at, 0,
          args(numbers(rng, m * n, w), d(m), d(n), d(static_cast<double>(w)), marked(m * n * nw), marked(n * nw),
               marked(n * n * nw), d(1), d(1)));
    for (const auto &[want_u, want_v] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}})
      run("morvel_mex_svd", at, 0,
          args(numbers(rng, 12, w), d(4), d(3), d(static_cast<double>(w)), marked(12 * nw), marked(3 * nw),
               marked(9 * nw), d(want_u), d(want_v)));
  }
  const int64_t w = 2;
  const size_t nw = 3;
  const std::string at = "w=2";
  // Exact matrices whose elimination meets a zero: in zero_below, taking twice and four times the
  // first row from the others leaves the second pivot zero and the determinant 0; dependent has
  // 1·4 − 2·2 = 0; zero_first starts with a zero entry; diagonal has determinant 12.
  const std::vector<double> zero_column = {0, 1, 2, 0, 3, 4, 0, 5, 6}, zero_below = {2, 1, 1, 4, 2, 3, 8, 4, 5},
                            dependent = {1, 2, 2, 4}, zero_first = {0, 1, 0, 2}, diagonal = {3, 0, 0, 4};
  for (const auto &a : {zero_column, zero_below}) {
    run("morvel_mex_det", at, 0, args(values(a, w), d(3), d(w), marked(nw)));
    run("morvel_mex_lu", at, 0, args(values(a, w), d(3), d(3), marked(3), d(w), marked(5 * nw)));
  }
  run("morvel_mex_det", at, 0, args(values(dependent, w), d(2), d(w), marked(nw)));
  // A 0-by-0 matrix with an empty input array.
  run("morvel_mex_det", at, 0, args(marked(0), d(0), d(w), marked(nw)));
  run("morvel_mex_inv", at, 0, args(values({0, 1, 7, 7, 0, 2, 7, 7}, w), d(2), d(w), marked(2 * nw)));
  for (const auto &a : {zero_first, dependent, diagonal}) {
    run("morvel_mex_qr", at, 0, args(values(a, w), d(2), d(2), d(w), marked(4 * nw), marked(4 * nw), d(1), d(1)));
    run("morvel_mex_svd", at, 0,
        args(values(a, w), d(2), d(2), d(w), marked(4 * nw), marked(2 * nw), marked(4 * nw), d(1), d(1)));
  }
  // An all-zero 3-by-2 matrix, so every singular value is zero.
  run("morvel_mex_svd", at, 0,
      args(values(std::vector<double>(6, 0.0), w), d(3), d(2), d(w), marked(6 * nw), marked(2 * nw), marked(4 * nw),
           d(1), d(1)));
}

}  // namespace

int main(int argc, char **argv) {
  lvtest::Rng rng(4101);
  // These four share one generator in this order; reordering them or changing any call's count of
  // random numbers changes every later line and breaks the comparison with the record.
  scalar_gateways(rng);
  function_gateways();
  vector_gateways(rng);
  matrix_gateways(rng);
  lvtest::Rng more(4102);  // after the calls above, so that their lines stay as they are
  factorisations(more);
  // the gateways give the same words in every flavour
  return lvtest::record_or_check(argc, argv, lines, [](size_t, const std::string &recorded) { return recorded; });
}
