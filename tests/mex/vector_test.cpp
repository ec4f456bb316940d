// The vector and matrix arithmetic gateways, run through their plug-ins in the
// MEX host: each result equals, word for word, the loop of truncating library
// calls it stands for; the edge sizes; random numbers from a seeded or
// scripted rand; and the argument checks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "lumval.h"
#include "mex/stack.h"
#include "tests/mex/harness.h"

using namespace mextest;
using lvtest::hex;
using lvtest::kBias;

// rand as the plug-ins see it: this program exports its own rand, which hands
// out scripted draws when a test has queued some and otherwise continues the
// C library's sequence (so srand seeds it as usual).
namespace {
std::deque<int> scripted_draws;
}

extern "C" int rand(void) {
  if (!scripted_draws.empty()) {
    const int v = scripted_draws.front();
    scripted_draws.pop_front();
    return v;
  }
  static const auto next = reinterpret_cast<int (*)(void)>(dlsym(RTLD_NEXT, "rand"));
  return next();
}

namespace {

using Operation = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);

// A run of `count` random numbers of precision w (or at least one number).
Words random_run(lvtest::Rng &rng, size_t count, int64_t w) {
  Words run;
  for (size_t i = 0; i < std::max<size_t>(count, 1); ++i) {
    const Words x = lvtest::random_number(rng, w, -3, 3);
    run.insert(run.end(), x.begin(), x.end());
  }
  return run;
}

// Number i of a run.
Words nth(const Words &run, size_t i, int64_t w) {
  return Words(run.begin() + i * (w + 1), run.begin() + (i + 1) * (w + 1));
}
uint64_t *at(Words &run, size_t i, int64_t w) { return run.data() + i * (w + 1); }

void expect_ok(const Result &r, const std::string &what) { EXPECT_EQ(r.status, 0) << what << ": " << r.message; }

// ---- reductions ------------------------------------------------------------------

struct Reduction {
  const char *vector, *matrix;
  Operation op;
};
const Reduction kReductions[] = {{"morvel_mex_sum_vector", "morvel_mex_sum_matrix", morvel_float_add},
                                 {"morvel_mex_prod_vector", "morvel_mex_prod_matrix", morvel_float_mul}};

TEST(Reductions, VectorFromTheLeft) {
  lvtest::Rng rng(1501);
  for (const Reduction &red : kReductions) {
    for (auto [len, w] : {std::pair<size_t, int64_t>{0, 3}, {1, 3}, {2, 3}, {7, 3}, {5, 1}}) {
      Words x = random_run(rng, len, w);
      Words expected = nth(x, 0, w);  // len 0 and 1: x_0 word for word
      for (size_t i = 1; i < len; ++i) red.op(expected.data(), expected.data(), at(x, i, w), w);
      Array out = marked(w + 1), ax = words(x), alen = dbl(len), aw = dbl(w);
      expect_ok(call(red.vector, 0, {out.get(), ax.get(), alen.get(), aw.get()}), red.vector);
      EXPECT_EQ(hex(read(out)), hex(expected)) << red.vector << " len " << len;
      // out may be x: the result lands on x_0.
      Array inplace = words(x);
      expect_ok(call(red.vector, 0, {inplace.get(), inplace.get(), alen.get(), aw.get()}), red.vector);
      EXPECT_EQ(hex(nth(read(inplace), 0, w)), hex(expected)) << red.vector << " in place, len " << len;
    }
  }
}

TEST(Reductions, ColumnsFromTheTop) {
  const int64_t w = 2;
  lvtest::Rng rng(1502);
  struct Shape {
    size_t r, c;
  } shapes[] = {{3, 4}, {1, 3}, {0, 2}, {2, 0}};
  for (const Reduction &red : kReductions) {
    for (const Shape &s : shapes) {
      Words a = random_run(rng, s.r * s.c, w);
      // Column-major: A(i, j) is number j*r + i; with r = 0 every column starts at number 0.
      Words expected = read(marked(std::max<size_t>(s.c, 1) * (w + 1)));
      for (size_t j = 0; j < s.c; ++j) {
        std::copy_n(at(a, j * s.r, w), w + 1, at(expected, j, w));
        for (size_t i = 1; i < s.r; ++i) red.op(at(expected, j, w), at(expected, j, w), at(a, j * s.r + i, w), w);
      }
      Array out = marked(expected.size()), aa = words(a), ar = dbl(s.r), ac = dbl(s.c), aw = dbl(w);
      expect_ok(call(red.matrix, 0, {out.get(), aa.get(), ar.get(), ac.get(), aw.get()}), red.matrix);
      EXPECT_EQ(hex(read(out)), hex(expected)) << red.matrix << " " << s.r << " x " << s.c;
      if (s.r == 3) {  // out may be A: each column is read before its result is written
        Array inplace = words(a);
        expect_ok(call(red.matrix, 0, {inplace.get(), inplace.get(), ar.get(), ac.get(), aw.get()}), red.matrix);
        const Words got = read(inplace);
        EXPECT_EQ(hex(Words(got.begin(), got.begin() + s.c * (w + 1))), hex(expected)) << red.matrix << " in place";
      }
    }
  }
}

// ---- elementwise -------------------------------------------------------------------

TEST(Elementwise, WithANumberAndWithAVector) {
  const size_t len = 5;
  lvtest::Rng rng(1503);
  struct Case {
    const char *gateway;
    Operation op;
    bool vector;
  } cases[] = {{"morvel_mex_plus_vs", morvel_float_add, false},
               {"morvel_mex_times_vs", morvel_float_mul, false},
               {"morvel_mex_plus_vv", morvel_float_add, true},
               {"morvel_mex_times_vv", morvel_float_mul, true}};
  for (const Case &c : cases)
    for (int64_t w : {1, 3}) {
      Words x = random_run(rng, len, w), y = random_run(rng, c.vector ? len : 1, w);
      Words expected(len * (w + 1));
      for (size_t i = 0; i < len; ++i) c.op(at(expected, i, w), at(x, i, w), at(y, c.vector ? i : 0, w), w);
      Array out = marked(expected.size()), ax = words(x), ay = words(y), alen = dbl(len), aw = dbl(w);
      expect_ok(call(c.gateway, 0, {out.get(), ax.get(), ay.get(), alen.get(), aw.get()}), c.gateway);
      EXPECT_EQ(hex(read(out)), hex(expected)) << c.gateway;
      // In place: out is x (times_vs scales x), and for the vector forms out is y.
      Array ix = words(x), iy = words(y);
      expect_ok(call(c.gateway, 0, {ix.get(), ix.get(), iy.get(), alen.get(), aw.get()}), c.gateway);
      EXPECT_EQ(hex(read(ix)), hex(expected)) << c.gateway << " out = x";
      if (c.vector) {
        Array jx = words(x), jy = words(y);
        expect_ok(call(c.gateway, 0, {jy.get(), jx.get(), jy.get(), alen.get(), aw.get()}), c.gateway);
        EXPECT_EQ(hex(read(jy)), hex(expected)) << c.gateway << " out = y";
      }
    }
}

// ---- dot and matrix products ------------------------------------------------------------

TEST(Dot, ProductsAddedInOrderFromPlusZero) {
  const int64_t w = 2;
  lvtest::Rng rng(1504);
  for (size_t len : {0, 1, 6}) {
    Words xy = random_run(rng, 2 * len, w);
    Words d(w + 1, 0), work = read(marked(w + 1));
    for (size_t i = 0; i < len; ++i) {
      morvel_float_mul(work.data(), at(xy, i, w), at(xy, len + i, w), w);
      morvel_float_add(d.data(), d.data(), work.data(), w);
    }
    Array ad = marked(w + 1), axy = words(xy), alen = dbl(len), aw = dbl(w), awork = marked(w + 1);
    expect_ok(call("morvel_mex_dot", 0, {ad.get(), axy.get(), alen.get(), aw.get(), awork.get()}), "dot");
    EXPECT_EQ(hex(read(ad)), hex(d)) << "len " << len;  // len 0: +0, every word zero
    EXPECT_EQ(hex(read(awork)), hex(work)) << "the last product, untouched for len 0";
  }
}

// C = A B formed as m*p*k truncated products and sums, A row-major, B and C column-major.
Words triple_loop(Words a, Words b, size_t m, size_t k, size_t p, int64_t w) {
  Words c(m * p * (w + 1), 0), work(w + 1);
  for (size_t i = 0; i < m; ++i)
    for (size_t j = 0; j < p; ++j)
      for (size_t l = 0; l < k; ++l) {
        morvel_float_mul(work.data(), at(a, i * k + l, w), at(b, j * k + l, w), w);
        morvel_float_add(at(c, j * m + i, w), at(c, j * m + i, w), work.data(), w);
      }
  return c;
}

Result mtimes(const Array &c, const Array &a, const Array &b, size_t m, size_t k, size_t p, int64_t w,
              const Array &work) {
  Array am = dbl(m), ak = dbl(k), ap = dbl(p), aw = dbl(w);
  return call("morvel_mex_mtimes", 0, {c.get(), a.get(), b.get(), am.get(), ak.get(), ap.get(), aw.get(), work.get()});
}

TEST(Mtimes, EqualsTheTripleLoop) {
  lvtest::Rng rng(1505);
  for (int64_t w : {1, 2, 5}) {
    const size_t m = 3, k = 4, p = 2;
    const Words a = random_run(rng, m * k, w), b = random_run(rng, k * p, w);
    Array c = marked(m * p * (w + 1)), aa = words(a), ab = words(b), work = marked(w + 1);
    expect_ok(mtimes(c, aa, ab, m, k, p, w, work), "mtimes");
    EXPECT_EQ(hex(read(c)), hex(triple_loop(a, b, m, k, p, w))) << "w " << w;
  }
}

TEST(Mtimes, EmptyDimensions) {
  const int64_t w = 2;
  Array none = zeros(0);
  // k = 0: every element of C is +0, all words zero; A, B and work are not needed.
  Array c = marked(2 * 3 * (w + 1));
  expect_ok(mtimes(c, none, none, 2, 0, 3, w, none), "k = 0");
  EXPECT_EQ(read(c), Words(2 * 3 * (w + 1), 0));
  // m = 0 or p = 0: nothing is written or read.
  for (auto [m, p] : {std::pair<size_t, size_t>{0, 3}, {2, 0}}) {
    Array untouched = marked(w + 1);
    expect_ok(mtimes(untouched, none, none, m, 4, p, w, none), "m or p = 0");
    EXPECT_EQ(read(untouched), read(marked(w + 1)));
  }
}

// ---- Hilbert reciprocals ------------------------------------------------------------------

TEST(Hilb, ReciprocalsOfOneToN) {
  const int64_t w = 2;
  const Words one = {kBias, 0, 0}, half = {kBias - 1, 0, 0},
              third = {kBias - 2, 0x5555555555555555ull, 0x5555555555555555ull};  // truncated
  const Words untouched = nth(read(marked(2 * (w + 1))), 1, w);
  struct Case {
    size_t count;
    std::vector<Words> expected;
  } cases[] = {{0, {one, untouched}}, {1, {one, untouched}}, {3, {one, half, third}}};
  for (const Case &c : cases) {
    Array out = marked(std::max<size_t>(c.count, 2) * (w + 1)), an = dbl(c.count), aw = dbl(w);
    expect_ok(call("morvel_mex_hilb", 0, {out.get(), an.get(), aw.get()}), "hilb");
    const Words got = read(out);
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(hex(nth(got, i, w)), hex(c.expected[i])) << "N " << c.count << " number " << i;
  }
}

// ---- random numbers ---------------------------------------------------------------------

Words draw_numbers(size_t cnt, int64_t w, size_t words_of_out) {
  Array out = marked(words_of_out), ac = dbl(cnt), aw = dbl(w);
  expect_ok(call("morvel_mex_rand", 0, {out.get(), ac.get(), aw.get()}), "rand");
  return read(out);
}

TEST(Rand, ScriptedDraws) {
  // w = 2: draws a1, b1, a2, b2, then r for the exponent and the top of word 1.
  const int a1 = 0x7FFFFFFF, b1 = 0x12345678, a2 = 1, b2 = 2;
  const uint64_t top12 = 0x7FF;  // top 12 bits of a1 * 2^32 + b1
  struct Case {
    int r;
    uint64_t exponent_word, word1;
  } cases[] = {
      {0, 0x3FFFFFFFFFFFFC00ull, top12},                            // d = 0: near 2^-1023, not zero
      {RAND_MAX, kBias, top12},                                     // d = 1.0 exactly: in [1, 1 + 2^-52)
      {1, 0x3FFFFFFFFFFFFFE0ull, 0x200000000ull | top12},           // d = the scale, 2^-31 (1 + 2^-31)
      {0x40000000, 0x3FFFFFFFFFFFFFFEull, 0x200000000ull | top12},  // 2^-1 (1 + 2^-31)
  };
  for (const Case &c : cases) {
    scripted_draws = {a1, b1, a2, b2, c.r};
    const Words got = draw_numbers(1, 2, 3);
    EXPECT_TRUE(scripted_draws.empty());
    EXPECT_EQ(hex(got), hex(Words{c.exponent_word, c.word1, (uint64_t{1} << 32) + 2})) << "r = " << c.r;
  }
}

TEST(Rand, SeededSequenceIsReproducibleAndConsumedInOrder) {
  const int64_t w = 3;
  const size_t cnt = 4, per_number = 2 * w + 1;
  std::srand(2024);
  std::vector<uint64_t> draws(cnt * per_number + 1);
  for (uint64_t &d : draws) d = static_cast<uint64_t>(rand());
  std::srand(2024);
  const Words first = draw_numbers(cnt, w, cnt * (w + 1));
  EXPECT_EQ(static_cast<uint64_t>(rand()), draws.back()) << "2w+1 draws per number";
  std::srand(2024);
  EXPECT_EQ(hex(draw_numbers(cnt, w, cnt * (w + 1))), hex(first));
  for (size_t i = 0; i < cnt; ++i) {
    const uint64_t *x = first.data() + i * (w + 1);
    const uint64_t *d = draws.data() + i * per_number;
    // Words 2..w are a * 2^32 + b of their two draws; the last draw sets the exponent.
    for (int64_t j = 2; j <= w; ++j) EXPECT_EQ(x[j], (d[2 * j - 2] << 32) + d[2 * j - 1]) << i << " " << j;
    EXPECT_EQ(x[1] & 0xFFF, ((d[0] << 32) + d[1]) >> 52);
    EXPECT_LE(x[0], kBias);
    EXPECT_GE(x[0], 0x3FFFFFFFFFFFFC00ull);
  }
  // cnt = 0 draws nothing and writes nothing.
  std::srand(5);
  const int expected_next = rand();
  std::srand(5);
  EXPECT_EQ(draw_numbers(0, w, w + 1), read(marked(w + 1)));
  EXPECT_EQ(rand(), expected_next);
}

// ---- argument checks ---------------------------------------------------------------------

TEST(VectorGateways, RefuseBadCallsBeforeTouchingAnything) {
  constexpr double kTwo30 = 1073741824.0, kTwo31 = 2147483648.0;
  const Words one = {kBias, 0, 0}, two = {kBias, 0, 0, kBias, 0, 0};
  const Refusal cases[] = {
      // argument counts and classes
      {"morvel_mex_sum_vector", [&] { return args(zeros(3), words(one), dbl(1)); }, -1, -1,
       "lumval:morvel_mex_sum_vector:nrhs", "morvel_mex_sum_vector needs 4 arguments (out, x, len, w), got 3"},
      {"morvel_mex_mtimes", [&] { return args(zeros(3), words(one), words(one), dbl(1), dbl(1), dbl(1), dbl(2)); }, -1,
       -1, "lumval:morvel_mex_mtimes:nrhs", "morvel_mex_mtimes needs 8 arguments (C, A, B, m, k, p, w, work), got 7"},
      {"morvel_mex_plus_vv", [&] { return args(zeros(3), make(mxhost_cell, 1, 3), words(one), dbl(1), dbl(2)); }, -1,
       -1, "lumval:morvel_mex_plus_vv:class", "argument 2 (x) must be a full numeric, char or logical array"},
      {"morvel_mex_hilb", [&] { return args(zeros(3), make(mxhost_double, 0, 0), dbl(2)); }, -1, -1,
       "lumval:morvel_mex_hilb:class", "argument 2 (N) must not be empty"},
      // precisions
      {"morvel_mex_prod_matrix", [&] { return args(zeros(3), words(one), dbl(1), dbl(1), dbl(0)); }, -1, -1,
       "lumval:morvel_mex_prod_matrix:precision", "argument 5 (w) must be a precision from 1 to 18504, got 0"},
      {"morvel_mex_sum_matrix", [&] { return args(zeros(3), words(one), dbl(1), dbl(1), dbl(0)); }, -1, -1,
       "lumval:morvel_mex_sum_matrix:precision", "argument 5 (w) must be a precision from 1 to 2147483646, got 0"},
      // a product's scratch beyond the stack budget of a call
      {"morvel_mex_times_vv", [&] { return args(zeros(3), words(one), words(one), dbl(1), dbl(18505)); }, -1, -1,
       "lumval:morvel_mex_times_vv:precision",
       "argument 5 (w) must be a precision from 1 to 18504, got 18505: a larger one needs more than the 1024 KiB "
       "of stack a gateway call may take"},
      {"morvel_mex_rand", [&] { return args(zeros(3), dbl(1), dbl(0)); }, -1, -1, "lumval:morvel_mex_rand:precision",
       "argument 3 (w) must be a precision from 1 to 2147483646, got 0"},
      {"morvel_mex_dot", [&] { return args(zeros(3), words(one), dbl(0), dbl(kTwo31), zeros(3)); }, -1, -1,
       "lumval:morvel_mex_dot:precision",
       "argument 4 (w) must be a precision from 1 to 18504, got 2147483648: a larger one needs more than the 1024 "
       "KiB of stack a gateway call may take"},
      // sizes, and element and word counts below 2^31
      {"morvel_mex_times_vs", [&] { return args(zeros(3), zeros(3), words(one), dbl(kTwo31), dbl(2)); }, -1, -1,
       "lumval:morvel_mex_times_vs:size", "argument 4 (len) must be a size below 2^31, got 2147483648"},
      {"morvel_mex_sum_matrix", [&] { return args(zeros(3), words(one), dbl(-1), dbl(1), dbl(2)); }, -1, -1,
       "lumval:morvel_mex_sum_matrix:size", "argument 3 (r) must be a size below 2^31, got -1"},
      {"morvel_mex_mtimes",
       [&] { return args(zeros(3), zeros(3), zeros(3), dbl(1), dbl(kTwo30), dbl(1), dbl(2), zeros(3)); }, -1, -1,
       "lumval:morvel_mex_mtimes:size",
       "argument 2 (A) must fit in fewer than 2^31 words, got 3221225472 (m*k numbers of w+1 words)"},
      {"morvel_mex_rand", [&] { return args(zeros(3), dbl(kTwo30), dbl(1)); }, -1, -1, "lumval:morvel_mex_rand:size",
       "argument 1 (out) must fit in fewer than 2^31 words, got 2147483648 (cnt numbers of w+1 words)"},
      // storage too small for the words the call reads or writes
      {"morvel_mex_prod_vector", [&] { return args(zeros(3), words(one), dbl(2), dbl(2)); }, -1, -1,
       "lumval:morvel_mex_prod_vector:size",
       "argument 2 (x) must hold at least 6 words of 64 bits (len numbers of w+1 words, at least one); it holds 3 "
       "words"},
      {"morvel_mex_hilb", [&] { return args(zeros(0), dbl(0), dbl(2)); }, -1, -1, "lumval:morvel_mex_hilb:size",
       "argument 1 (out) must hold at least 3 words of 64 bits (N numbers of w+1 words, at least one); it holds 0 "
       "words"},
      {"morvel_mex_dot", [&] { return args(zeros(3), words(two), dbl(1), dbl(2), zeros(2)); }, -1, -1,
       "lumval:morvel_mex_dot:size", "argument 5 (work) must hold at least 3 words of 64 bits (w+1); it holds 2 words"},
      {"morvel_mex_mtimes",
       [&] { return args(zeros(6), words(two), words(one), dbl(2), dbl(2), dbl(1), dbl(2), zeros(3)); }, -1, -1,
       "lumval:morvel_mex_mtimes:size",
       "argument 2 (A) must hold at least 12 words of 64 bits (m*k numbers of w+1 words); it holds 6 words"},
      // storage shared where the result would be read after it was written
      {"morvel_mex_mtimes", [&] { return args(words(one), words(one), dbl(1), dbl(1), dbl(1), dbl(2), zeros(3)); }, 0,
       1, "lumval:morvel_mex_mtimes:overlap", "arguments 1 (C) and 2 (A) must not share storage"},
      {"morvel_mex_mtimes", [&] { return args(zeros(3), words(one), words(one), dbl(1), dbl(1), dbl(1), dbl(2)); }, 2,
       7, "lumval:morvel_mex_mtimes:overlap", "arguments 8 (work) and 3 (B) must not share storage"},
      {"morvel_mex_dot", [&] { return args(zeros(3), words(two), dbl(1), dbl(2)); }, 0, 4,
       "lumval:morvel_mex_dot:overlap", "arguments 5 (work) and 1 (d) must not share storage"},
      {"morvel_mex_dot", [&] { return args(words(two), dbl(1), dbl(2), zeros(3)); }, 0, 1,
       "lumval:morvel_mex_dot:overlap", "arguments 1 (d) and 2 (xy) must not share storage"},
      {"morvel_mex_plus_vs", [&] { return args(words(two), words(two), dbl(2), dbl(2)); }, 0, 2,
       "lumval:morvel_mex_plus_vs:overlap", "arguments 1 (out) and 3 (s) must not share storage"},
  };
  for (const Refusal &c : cases) expect_refusal(c);
}

// Sharing that computes right is not refused: one number written over s, and
// a reduction into its own vector (covered above).
TEST(VectorGateways, HarmlessSharingIsAccepted) {
  const int64_t w = 2;
  const Words x = {kBias + 1, 0, 0}, s = {kBias, 0x8000000000000000ull, 0};  // 2 and 1.5
  Array ax = words(x), as = words(s), len = dbl(1), aw = dbl(w);
  expect_ok(call("morvel_mex_plus_vs", 0, {as.get(), ax.get(), as.get(), len.get(), aw.get()}), "plus_vs out = s");
  EXPECT_EQ(hex(read(as)), hex(Words{kBias + 1, 0xC000000000000000ull, 0}));  // 3.5
}

// The products at the largest precision they accept keep within the stack
// budget of a call; the sums, which take no scratch, accept larger ones.
TEST(VectorGateways, PrecisionsAndTheStack) {
  namespace stack = lumval::mex::stack;
  const uint64_t w = stack::largest_fitting(stack::product, 1, UINT64_MAX);
  Words x(w + 1, 0x9E3779B97F4A7C15ull);
  x[0] = kBias;
  Array c = zeros(w + 1), a = words(x), b = words(x), one = dbl(1), aw = dbl(static_cast<double>(w)),
        work = zeros(w + 1);
  size_t bytes = 0;
  const Result r =
      call_measured("morvel_mex_mtimes", 0,
                    {c.get(), a.get(), b.get(), one.get(), one.get(), one.get(), aw.get(), work.get()}, &bytes);
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_LE(bytes, stack::product(w) + stack::call_frames);
  Words product(w + 1);
  morvel_float_mul(product.data(), x.data(), x.data(), static_cast<int64_t>(w));
  EXPECT_EQ(read(c), product);

  const int64_t wide = 4 * static_cast<int64_t>(w);
  Words pair(2 * (wide + 1), 0);
  pair[0] = pair[wide + 1] = kBias;  // 1 and 1
  Array out = zeros(wide + 1), ap = words(pair), len = dbl(2), aw4 = dbl(static_cast<double>(wide));
  expect_ok(call("morvel_mex_sum_vector", 0, {out.get(), ap.get(), len.get(), aw4.get()}), "sum at a wide w");
  EXPECT_EQ(read(out)[0], kBias + 1);
}

}  // namespace
