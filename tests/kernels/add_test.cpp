// Addition and subtraction: worked cases, every alignment against MPFR, and
// results that share storage with the operands.
#include <gtest/gtest.h>

#include <algorithm>

#include "lumval.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kOne = 0x3FFFFFFFFFFFFFFFull;
constexpr uint64_t kHalf = 0x8000000000000000ull;
constexpr uint64_t kOnes = ~0ull;
constexpr uint64_t kMaxExp = 0x7FFFFFFFFFFFFFFEull;
// A word with every bit set is returned as kOnes-1 when it is the guard word.
constexpr uint64_t kFill = 0x5A5A5A5A5A5A5A5Aull;  // words a kernel must not write

using Kernel = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);

Kernel kernel(bool sub) { return sub ? morvel_float_sub : morvel_float_add; }

// The result words and the returned guard word.
struct Out {
  Words c;
  uint64_t g;
};

// c in separate storage, filled with `fill` beforehand.
Out apply(bool sub, const Words &a, const Words &b, const Words &fill) {
  // Word 0 holds the sign and exponent, and words 1..n hold the mantissa.
  const int64_t n = static_cast<int64_t>(a.size()) - 1;
  // c starts as a copy of fill, so words the kernel leaves alone keep fill's values and the
  // comparison shows which words were written.
  Out o{fill, 0};
  o.g = kernel(sub)(o.c.data(), a.data(), b.data(), n);
  return o;
}

// The same operation with c sharing storage with a, with b, and (when a and b
// are the same number) with both: the result must be that of separate
// storage which held the shared operand beforehand.
void expect_aliasing_agrees(bool sub, const Words &a, const Words &b, bool exp_only = false) {
  const int64_t n = static_cast<int64_t>(a.size()) - 1;
  // Compares the guard, then either word 0 alone or every word.
  auto same = [&](const Out &want, const Words &got, uint64_t g, const char *how) {
    EXPECT_EQ(g, want.g) << how << " " << hex(a) << (sub ? " - " : " + ") << hex(b);
    if (exp_only) {
      EXPECT_EQ(got[0], want.c[0]) << how;
    } else {
      EXPECT_EQ(got, want.c) << how << " " << hex(got) << " want " << hex(want.c);
    }
  };
  {
    // The reference run is filled with the aliased operand, so unwritten words hold the same
    // values in both runs.
    Words c = a;
    const uint64_t g = kernel(sub)(c.data(), c.data(), b.data(), n);
    same(apply(sub, a, b, a), c, g, "c == a");
  }
  {
    Words c = b;
    const uint64_t g = kernel(sub)(c.data(), a.data(), c.data(), n);
    same(apply(sub, a, b, b), c, g, "c == b");
  }
  // When a and b are equal, c also shares storage with both. Separately, a and b sharing storage
  // is checked with a distinct c whose unwritten words stay kFill.
  if (a == b) {
    Words c = a;
    const uint64_t g = kernel(sub)(c.data(), c.data(), c.data(), n);
    same(apply(sub, a, b, a), c, g, "c == a == b");
    Words d(a.size(), kFill);
    const uint64_t g2 = kernel(sub)(d.data(), a.data(), a.data(), n);
    same(apply(sub, a, b, Words(a.size(), kFill)), d, g2, "a == b");
  }
}

struct Edge {
  const char *what;
  bool sub;
  Words a, b, c;  // c: kFill where the kernel leaves a word alone
  uint64_t g;
  bool exp_only = false;  // the mantissa words carry no meaning
};

// Each case runs in separate storage against the expected words and guard, then under every
// aliasing.
void run_edges(const std::vector<Edge> &edges) {
  for (const Edge &e : edges) {
    const Out o = apply(e.sub, e.a, e.b, Words(e.a.size(), kFill));
    EXPECT_EQ(o.g, e.g) << e.what;
    if (e.exp_only) {
      EXPECT_EQ(o.c[0], e.c[0]) << e.what << ": " << hex(o.c);
    } else {
      EXPECT_EQ(hex(o.c), hex(e.c)) << e.what;
    }
    expect_aliasing_agrees(e.sub, e.a, e.b, e.exp_only);
  }
}

const Words kOneN2 = num(2, kOne);

// x - x and x + -x give +0, setting only the exponent word. The mantissa words keep kFill.
// Doubling raises the exponent by one and keeps the mantissa. 1.5 - 1.0 drops the exponent by one
// with zero mantissa words.
TEST(FloatAdd, ExactCancellationAndDoubling) {
  const Words x = num(2, kOne + 5, {0x123, 0x456});
  const Words mx = num(2, kSign | (kOne + 5), {0x123, 0x456});
  run_edges({
      {"1.5 - 1.0", true, num(2, kOne, {kHalf}), kOneN2, num(2, kOne - 1, {0, 0}), 0},
      {"2.0 - 1.0", true, num(2, kOne + 1), kOneN2, kOneN2, 0},
      {"x + x", false, x, x, num(2, kOne + 6, {0x123, 0x456}), 0},
      {"-x - x", true, mx, x, num(2, kSign | (kOne + 6), {0x123, 0x456}), 0},
      {"x - x", true, x, x, num(2, 0, {kFill, kFill}), 0},
      {"-x - -x", true, mx, mx, num(2, 0, {kFill, kFill}), 0},
      {"x + -x", false, x, mx, num(2, 0, {kFill, kFill}), 0},
      {"-x + x", false, mx, x, num(2, 0, {kFill, kFill}), 0},
      {"1.0 + 1.0 at n = 5", false, num(5, kOne), num(5, kOne), num(5, kOne + 1), 0},
  });
}

// When both operands are zero, b's words are handed over, with its sign flipped for subtraction.
// For example, +0 - +0 gives -0 with words {5, 6}. Likewise 0 - x gives x negated.
TEST(FloatAdd, SignedZeros) {
  const Words pz = num(2, 0, {1, 2}), nz = num(2, kSign, {3, 4});
  const Words pz2 = num(2, 0, {5, 6});
  const Words x = num(2, kOne + 3, {7, 8}), mx = num(2, kSign | (kOne + 3), {7, 8});
  const Words inf = num(2, kInf, {9, 10});
  run_edges({
      // a zero operand hands over all words of the other one
      {"+0 - +0", true, pz, pz2, num(2, kSign, {5, 6}), 0},
      {"-0 + +0", false, nz, pz2, num(2, 0, {5, 6}), 0},
      {"+0 + -0", false, pz, nz, num(2, kSign, {3, 4}), 0},
      {"-0 - -0", true, nz, nz, num(2, 0, {3, 4}), 0},
      {"+0 - -0", true, pz, nz, num(2, 0, {3, 4}), 0},
      {"-0 - +0", true, nz, pz, num(2, kSign, {1, 2}), 0},
      {"0 - x", true, pz, x, mx, 0},
      {"-0 + x", false, nz, x, x, 0},
      {"0 - -x", true, nz, mx, x, 0},
      {"x - 0", true, x, nz, x, 0},
      {"-x + 0", false, mx, pz, mx, 0},
      {"0 - inf", true, pz, inf, num(2, kSign | kInf, {9, 10}), 0},
  });
}

// Here Y lies wholly below X's last word. Addition leaves X unchanged: the guard is kHalf when Y
// sits exactly half a unit down, with bit 0 set when Y has further bits. Subtraction gives X minus
// one unit with guard 2^64 - t. Example: t = 2^63+2^62+1 gives 2^62-1, 0x3FFFFFFFFFFFFFFF.
TEST(FloatAdd, OperandBelowTheLastWord) {
  // n = 2: d = 64n+1 = 129, 64n+2 = 130, 64n+3 = 131
  const Words x = num(2, kOne, {1, 2}), mx = num(2, kSign | kOne, {1, 2});
  run_edges({
      {"d = 129, Y a power of two", false, x, num(2, kOne - 129), x, kHalf},
      {"d = 129, Y's last word nonzero", false, x, num(2, kOne - 129, {0, 1}), x, kHalf | 1},
      {"d = 129, Y's first word nonzero", false, x, num(2, kOne - 129, {kHalf, 0}), x, kHalf | 1},
      {"d = 129, X is b", true, num(2, kOne - 129), mx, x, kHalf},
      {"d = 130", false, x, num(2, kOne - 130, {kOnes, kOnes}), x, 1},
      {"smallest exponent below", false, x, num(2, 1, {3, 3}), x, 1},
      // subtraction: X minus one unit, t for what lies below
      {"sub d = 131", true, x, num(2, kOne - 131, {5, 6}), num(2, kOne, {1, 1}), kOnes - 1},
      {"sub d = 129, t = 2^63", true, x, num(2, kOne - 129), num(2, kOne, {1, 1}), kHalf},
      {"sub d = 129, t = 2^63+2^62", true, x, num(2, kOne - 129, {kHalf}), num(2, kOne, {1, 1}), 0x4000000000000000ull},
      {"sub d = 129, t = 2^63+2^62+1", true, x, num(2, kOne - 129, {kHalf, 4}), num(2, kOne, {1, 1}),
       0x3FFFFFFFFFFFFFFFull},
      {"sub d = 129, t = 2^63+1", true, x, num(2, kOne - 129, {1, 0}), num(2, kOne, {1, 1}), 0x7FFFFFFFFFFFFFFFull},
      {"sub d = 130, t = 2^62", true, x, num(2, kOne - 130), num(2, kOne, {1, 1}), 0xC000000000000000ull},
      {"sub d = 130, t = 2^62+1", true, x, num(2, kOne - 130, {0, 8}), num(2, kOne, {1, 1}), 0xBFFFFFFFFFFFFFFFull},
      {"sub d = 128, borrow through a zero word", true, num(2, kOne, {1, 0}), num(2, kOne - 128, {0, 0}),
       num(2, kOne, {0, kOnes}), 0},
      // X's mantissa all zeros: the borrow clears its leading one
      {"1 - tiny", true, kOneN2, num(2, kOne - 131, {5, 6}), num(2, kOne - 1, {kOnes, kOnes}), 0xFFFFFFFFFFFFFFFCull},
      {"1 - 2^-200", true, kOneN2, num(2, kOne - 200), num(2, kOne - 1, {kOnes, kOnes}), 0xFFFFFFFFFFFFFFFCull},
      {"1 - 2^-129", true, kOneN2, num(2, kOne - 129), num(2, kOne - 1, {kOnes, kOnes}), 0},
      {"1 - 1.5 x 2^-129", true, kOneN2, num(2, kOne - 129, {kHalf}), num(2, kOne - 1, {kOnes, kOnes - 1}), kHalf},
      {"1 - 2^-130", true, kOneN2, num(2, kOne - 130), num(2, kOne - 1, {kOnes, kOnes}), kHalf},
      {"-1 + 2^-130", false, num(2, kSign | kOne), num(2, kOne - 130, {1}), num(2, kSign | (kOne - 1), {kOnes, kOnes}),
       0x7FFFFFFFFFFFFFFEull},
  });
}

// An alignment d splits into w = d/64 whole words and s = d%64 bits. b65's exponent lies 65 below
// kOne, so w = 1 and s = 1.
TEST(FloatAdd, WorkedAlignments) {
  const Words b65 = num(2, 0x3FFFFFFFFFFFFFBEull, {0xC000000000000000ull, 5});  // d = 65, w = 1, s = 1
  run_edges({
      {"1 + b, top guard bit only", false, kOneN2, b65, num(2, kOne, {0, 0xE000000000000000ull}), 1},
      {"1 - b", true, kOneN2, b65, num(2, kOne - 1, {0xFFFFFFFFFFFFFFFEull, 0x3FFFFFFFFFFFFFFFull}),
       0xFFFFFFFFFFFFFFFAull},
      {"1 + b, d = 64", false, kOneN2, num(2, 0x3FFFFFFFFFFFFFBFull, {0, 7}), num(2, kOne, {1, 0}), 7},
      {"1 - 2^-65 (1 + 2^-128)", true, kOneN2, num(2, 0x3FFFFFFFFFFFFFBEull, {0, 1}),
       num(2, kOne - 1, {0xFFFFFFFFFFFFFFFEull, kOnes}), 0xFFFFFFFFFFFFFFFEull},
      {"2 - b, 126 bits cancel", true, num(2, kOne + 1), num(2, kOne, {kOnes, 0xFFFFFFFFFFFFFFFBull}),
       num(2, 0x3FFFFFFFFFFFFF81ull, {0x4000000000000000ull, 0}), 0},
      {"2 - b, 127 bits cancel", true, num(2, kOne + 1), num(2, kOne, {kOnes, 0xFFFFFFFFFFFFFFFDull}),
       num(2, 0x3FFFFFFFFFFFFF80ull, {kHalf, 0}), 0},
      {"2 - b, everything cancels but the guard", true, num(2, kOne + 1), num(2, kOne, {kOnes, kOnes}),
       num(2, kOne - 128, {0, 0}), 0},
      {"carry through all words", false, num(2, kOne, {kOnes, kOnes}), num(2, kOne - 128), num(2, kOne + 1, {0, 0}), 0},
      {"carry with d = 1", false, num(2, kOne, {kOnes, kOnes}), num(2, kOne - 1, {0, 1}),
       num(2, kOne + 1, {0x3FFFFFFFFFFFFFFFull, kOnes}), 0xC000000000000000ull},
      {"equal exponents, shifted out bit", false, num(2, kOne, {0, 1}), num(2, kOne, {0, 2}), num(2, kOne + 1, {0, 1}),
       kHalf},
      {"borrow through all words", true, kOneN2, num(2, kOne - 128), num(2, kOne - 1, {kOnes, kOnes - 1}), 0},
      // the guard word all ones is returned as 0xFFFFFFFFFFFFFFFE
      {"add guard all ones", false, kOneN2, num(2, 0x3FFFFFFFFFFFFFBFull, {5, kOnes}), num(2, kOne, {1, 5}), kOnes - 1},
      {"sub guard all ones", true, num(2, kOne, {kHalf}), num(2, kOne - 128, {0, 1}),
       num(2, kOne, {0x7FFFFFFFFFFFFFFFull, kOnes - 1}), kOnes - 1},
      {"add guard all ones after the carry shift", false, num(2, kOne, {kOnes, kOnes}), num(2, kOne - 64, {0, kOnes}),
       num(2, kOne + 1, {0, 0x7FFFFFFFFFFFFFFFull}), kOnes - 1},
  });
}

// Equal infinities add to kInf with the mantissa words left alone, and opposite ones give +0. In
// the other cases the kInf operands are worked as numbers with exponent kInf. For example, +inf -
// 1 borrows down to kMaxExp with all-ones words.
TEST(FloatAdd, Infinities) {
  const Words pinf = num(2, kInf), minf = num(2, kSign | kInf);
  run_edges({
      {"+inf - -inf", true, pinf, minf, num(2, kInf, {kFill, kFill}), 0},
      {"+inf + +inf", false, pinf, pinf, num(2, kInf, {kFill, kFill}), 0},
      {"-inf - +inf", true, minf, pinf, num(2, kSign | kInf, {kFill, kFill}), 0},
      {"+inf + -inf", false, pinf, minf, num(2, 0, {kFill, kFill}), 0},
      {"inf + inf, other words", false, num(2, kInf, {5, 0}), num(2, kInf, {7, 0}), num(2, kInf), 0, true},
      {"inf - inf, other words", true, num(2, kInf, {0, 5}), num(2, kInf, {0, 3}), num(2, kInf - 127, {0, 0}), 0},
      {"-inf - -inf, other words", true, num(2, kSign | kInf, {0, 3}), num(2, kSign | kInf, {0, 5}),
       num(2, kInf - 127, {0, 0}), 0},
      {"+inf - 1", true, pinf, kOneN2, num(2, kMaxExp, {kOnes, kOnes}), 0xFFFFFFFFFFFFFFFCull},
      {"+inf(all ones) - 1", true, num(2, kInf, {kOnes, kOnes}), kOneN2, num(2, kInf, {kOnes, kOnes - 1}), kOnes - 1},
      {"+inf + 1", false, num(2, kInf, {3, 4}), kOneN2, num(2, kInf, {3, 4}), 1},
      {"1 - +inf", true, kOneN2, num(2, kInf, {3, 4}), num(2, kSign | kInf, {3, 3}), kOnes - 1},
      {"-inf + 1", false, num(2, kSign | kInf, {3, 4}), kOneN2, num(2, kSign | kInf, {3, 3}), kOnes - 1},
      {"inf + close number, no carry", false, num(2, kInf, {1, 2}), num(2, kInf - 1, {0, 2}),
       num(2, kInf, {0x8000000000000001ull, 3}), 0},
      {"inf + close number, carry", false, num(2, kInf, {kOnes, kOnes}), num(2, kInf - 1, {0, 0}), num(2, kInf), 0,
       true},
  });
}

// A carry out of the kMaxExp binade gives exponent kInf with the shifted words and guard, not a
// special value.
TEST(FloatAdd, TopBinadeAndUnderflow) {
  run_edges({
      {"top binade, equal exponents", false, num(2, kMaxExp, {kHalf, 0}), num(2, kMaxExp, {0, 1}),
       num(2, kInf, {0x4000000000000000ull, 0}), kHalf},
      {"top binade, d = 1", false, num(2, kMaxExp, {kOnes, kOnes}), num(2, kMaxExp - 1),
       num(2, kInf, {0x3FFFFFFFFFFFFFFFull, kOnes}), kHalf},
      {"-top - top", true, num(2, kSign | kMaxExp, {kOnes, kOnes}), num(2, kMaxExp - 1),
       num(2, kSign | kInf, {0x3FFFFFFFFFFFFFFFull, kOnes}), kHalf},
      {"x + x in the top binade", false, num(2, kMaxExp, {1, 2}), num(2, kMaxExp, {1, 2}), num(2, kInf, {1, 2}), 0},
      {"top binade, no carry", false, num(2, kMaxExp, {1, 2}), num(2, kMaxExp - 2), num(2, kMaxExp, {kHalf / 2 + 1, 2}),
       0},
      // below exponent 1: a zero of the result's sign with guard 1
      {"underflow", true, num(2, 3, {0, 5}), num(2, 3), num(2, 0), 1, true},
      {"underflow, negative", true, num(2, kSign | 3, {0, 5}), num(2, kSign | 3), num(2, kSign), 1, true},
      {"underflow by addition", false, num(2, kSign | 3), num(2, 3, {0, 5}), num(2, 0), 1, true},
      {"underflow at d = 1", true, num(2, 70), num(2, 69, {kOnes, kOnes}), num(2, 0), 1, true},
      // landing on exponent 0: reads as a zero, the words stay
      {"exponent 0", true, num(2, 2), num(2, 1, {0, 1}), num(2, 0, {kOnes, kOnes - 1}), 0},
      {"exponent 0, negative", false, num(2, kSign | 2), num(2, 1, {0, 1}), num(2, kSign, {kOnes, kOnes - 1}), 0},
      {"exponent 1", true, num(2, 3), num(2, 2, {0, 1}), num(2, 1, {kOnes, kOnes - 1}), 0},
  });
}

// ---- against MPFR ---------------------------------------------------------------

int guard_class(uint64_t g) { return g == 0 ? 0 : g < kHalf ? 1 : g == kHalf ? 2 : 3; }

// kInf doubles as the mask of the exponent field, dropping the sign bit.
uint64_t exp_field(const Words &x) { return x[0] & kInf; }

// Operands for alignment d: kind 0 random words, 1 carry or borrow chains in
// X, 2 near-equal magnitudes, 3 powers of two and zero words.
void make_operands(Rng &rng, int64_t n, uint64_t d, int kind, Words &x, Words &y) {
  x = random_number(rng, n, -8, 8);
  y = random_number(rng, n, -8, 8);
  // y keeps its own sign and takes x's exponent minus d, which fixes the alignment at exactly d.
  y[0] = (y[0] & kSign) | (exp_field(x) - d);
  const size_t m = static_cast<size_t>(n);
  const size_t j = 1 + rng() % m;  // length of a prefix
  switch (kind) {
    case 1: {
      // Kind 1 fills a prefix of X with all ones or all zeros, so a carry or borrow runs through
      // it. A third of the time Y's mantissa gets the same fill.
      const uint64_t w = (rng() & 1) ? kOnes : 0;
      std::fill(x.begin() + 1, x.begin() + 1 + static_cast<long>(j), w);
      if (rng() % 3 == 0) std::fill(y.begin() + 1, y.end(), w);
      break;
    }
    case 2:
      if (d == 0) {  // equal leading words, then anything
        std::copy(x.begin() + 1, x.begin() + 1 + static_cast<long>(j), y.begin() + 1);
        if (j == m && rng() % 2) y[m] ^= 1ull << (rng() % 64);
      } else if (d == 1) {  // 1.00..0x - 0.11..1y
        std::fill(x.begin() + 1, x.begin() + 1 + static_cast<long>(j), 0);
        std::fill(y.begin() + 1, y.begin() + 1 + static_cast<long>(j), kOnes);
      } else {
        std::fill(x.begin() + 1, x.end(), rng() % 2 ? 0 : kOnes);
        std::fill(y.begin() + 1, y.end(), rng() % 2 ? 0 : kOnes);
      }
      break;
    case 3:
      // Kind 3: Y's mantissa is zero except, half the time, one random bit. Half the time X's
      // mantissa is zero too.
      std::fill(y.begin() + 1, y.end(), 0);
      if (rng() % 2) y[1 + rng() % m] = 1ull << (rng() % 64);
      if (rng() % 2) std::fill(x.begin() + 1, x.end(), 0);
      break;
    default:
      break;
  }
}

class Oracle {
 public:
  // exact_ has 128n+8 bits, and check asserts MPFR reports each sum or difference as exact at that
  // precision.
  explicit Oracle(int64_t n) : n_(n), a_(bits(n)), b_(bits(n)), exact_(128 * n + 8), r_(bits(n)) {}

  // Checks c = a op b and its guard word against the exact result.
  void check(bool sub, const Words &a, const Words &b) {
    const Out o = apply(sub, a, b, Words(a.size(), kFill));
    const std::string what = hex(a) + (sub ? " - " : " + ") + hex(b);
    to_mpfr(a_, a.data(), n_);
    to_mpfr(b_, b.data(), n_);
    const int inexact = sub ? mpfr_sub(exact_, a_, b_, MPFR_RNDN) : mpfr_add(exact_, a_, b_, MPFR_RNDN);
    ASSERT_EQ(inexact, 0) << what;
    // The kernel never returns an all-ones guard word.
    EXPECT_NE(o.g, kOnes) << what;
    if (mpfr_zero_p(exact_)) {  // exact cancellation gives +0
      EXPECT_EQ(o.c[0], 0u) << what;
      EXPECT_EQ(o.g, 0u) << what;
      return;
    }
    // The exact result cut to n words must equal the kernel's words. The guard must fall in the
    // same class: zero, below half, exactly half, or above half.
    const Cut k = cut(exact_, n_);
    ASSERT_EQ(o.c, k.c) << what << "\n got " << hex(o.c) << "\nwant " << hex(k.c);
    ASSERT_EQ(guard_class(o.g), guard_class(k.guard())) << what << " g " << std::hex << o.g << " exact " << k.guard();
    uint64_t want;
    if (exact_guard(sub, a, b, k, want)) {
      // The kernel reports an exact all-ones guard as kOnes-1.
      if (want == kOnes) want = kOnes - 1;
      ASSERT_EQ(o.g, want) << what << std::hex << " exact guard " << k.guard();
    }
    // each rounding function then gives MPFR's correctly rounded result
    const struct {
      void (*fn)(uint64_t *, uint64_t, int64_t);
      mpfr_rnd_t mode;
    } modes[] = {{morvel_float_round_chop, MPFR_RNDZ},
                 {morvel_float_round_near, MPFR_RNDN},
                 {morvel_float_round_plus, MPFR_RNDU},
                 {morvel_float_round_minus, MPFR_RNDD}};
    // Rounding the words with their guard in each mode must equal MPFR rounding the exact value.
    // This shows the guard carries enough for every rounding.
    for (const auto &m : modes) {
      Words c = o.c;
      m.fn(c.data(), o.g, n_);
      mpfr_set(r_, exact_, m.mode);
      ASSERT_EQ(c, from_mpfr(r_, n_)) << what << " mode " << mpfr_print_rnd_mode(m.mode);
    }
  }

 private:
  // The guard word that the kernel must return, where it is fixed by the
  // exact result: all 64 bits with sticky, or only the top bits with the
  // rest folded into bit 0. False where only its class is fixed.
  bool exact_guard(bool sub, const Words &a, const Words &b, const Cut &k, uint64_t &want) const {
    const uint64_t ea = exp_field(a), eb = exp_field(b), ex = std::max(ea, eb);
    const uint64_t d = ex - std::min(ea, eb);
    const uint64_t n64 = 64 * static_cast<uint64_t>(n_);
    const uint64_t er = exp_field(k.c);
    const uint64_t e = k.guard();
    // The operation is an effective subtraction when the signs differ under addition or agree
    // under subtraction.
    const bool effective_sub = ((a[0] ^ b[0]) & kSign) != (sub ? kSign : 0);
    if (effective_sub) {
      // Past 64n+1 only the guard's class is fixed for subtraction.
      if (d >= n64 + 1) return false;
      // The result's exponent is one below the larger operand's.
      if (d >= 2 && er + 1 == ex) {  // one bit left after the borrow: the sticky bit moved with it
        want = (k.next & ~1ull) | (((k.next & 1) != 0 || k.sticky) ? 2 : 0);
      } else {
        want = e;
      }
      return true;
    }
    unsigned top;  // exact top bits
    const uint64_t w = d / 64, s = d % 64;
    // top counts the guard bits the kernel keeps exactly. All 64 are kept for d = 0, whole-word
    // shifts, or shifts within the first word. Otherwise s bits are kept, plus one when a carry
    // raised the exponent. Past the mantissa, 1 bit is kept at d = 64n+1 and none further.
    // Example: d = 65 without a carry gives top = 1, so want is the exact guard's top bit, with
    // bit 0 set if any lower bit is nonzero.
    if (d == 0 || (d <= n64 && (s == 0 || w == 0))) {
      top = 64;
    } else if (d <= n64) {
      top = static_cast<unsigned>(std::min<uint64_t>(64, s + (er > ex ? 1 : 0)));
    } else {
      top = d == n64 + 1 ? 1 : 0;
    }
    const uint64_t mask = top == 0 ? 0 : kOnes << (64 - top);
    want = (e & mask) | ((e & ~mask) != 0 ? 1 : 0);
    return true;
  }

  int64_t n_;
  Mp a_, b_, exact_, r_;
};

// Every alignment d = 0 ... 64n+3 for n up to 64; at n = 300 the alignments
// near word boundaries, the first and last few hundred, and a stride.
bool sweep_alignment(int64_t n, uint64_t d) {
  if (n <= 64) return true;
  const uint64_t s = d % 64, n64 = 64 * static_cast<uint64_t>(n);
  // At n = 300 the sweep keeps alignments within 2 bits of a word boundary, the first 200, the
  // last 200, and every 29th.
  return s <= 2 || s >= 62 || d < 200 || d + 200 > n64 || d % 29 == 0;
}

void sweep(int64_t n, int pairs, uint64_t seed) {
  Rng rng(seed);
  Oracle oracle(n);
  // 64n+3 reaches past the point where Y lies wholly below X's last word.
  const uint64_t last = 64 * static_cast<uint64_t>(n) + 3;
  for (uint64_t d = 0; d <= last; ++d) {
    if (!sweep_alignment(n, d)) continue;
    for (int i = 0; i < pairs; ++i) {
      Words x, y;
      // The operand kind cycles with d+i, so each alignment sees several kinds.
      make_operands(rng, n, d, static_cast<int>((d + static_cast<uint64_t>(i)) % 4), x, y);
      // A random swap lets the operand with the larger exponent be either a or b.
      const bool swap = rng() & 1;
      const Words &a = swap ? y : x, &b = swap ? x : y;
      for (bool sub : {false, true}) {
        oracle.check(sub, a, b);
        // The sweep stops at the first fatal failure, since every later check would repeat it.
        if (::testing::Test::HasFatalFailure()) return;
        // Aliasing is checked only for the first pair, at the first and last four alignments and
        // every seventh.
        if (i == 0 && (d % 7 == 0 || d < 4 || d + 4 > last)) expect_aliasing_agrees(sub, a, b);
      }
      // The failure is tagged with n, d and seed so the case can be rerun.
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "n = " << n << ", d = " << d << ", seed " << seed;
        return;
      }
    }
  }
}

TEST(FloatAddMpfr, EveryAlignmentSmallN) {
  sweep(2, 24, 101);
  sweep(3, 16, 102);
  sweep(5, 8, 103);
}

TEST(FloatAddMpfr, EveryAlignmentLargerN) {
  sweep(17, 4, 104);
  sweep(64, 2, 105);
}

TEST(FloatAddMpfr, WordBoundariesAtN300) { sweep(300, 2, 106); }

// One mantissa word is the smallest precision of addition and subtraction.
TEST(FloatAddMpfr, EveryAlignmentSingleWord) { sweep(1, 24, 110); }

// The runs have a form for each set of word primitives; all must give the
// same bits.
TEST(FloatAddMpfr, EveryCpuPath) {
  on_each_cpu_path([] {
    sweep(5, 4, 108);
    sweep(17, 1, 109);
  });
}

TEST(FloatAddMpfr, EqualAndNearEqualMagnitudes) {
  Rng rng(107);
  for (int64_t n : {2, 3, 17}) {
    Oracle oracle(n);
    for (int i = 0; i < 1500; ++i) {
      Words x, y;
      // d is 1 for every third i, otherwise 0.
      make_operands(rng, n, static_cast<uint64_t>(i % 3 == 0), 2, x, y);
      if (i % 5 == 0) y = x;  // the same magnitude
      // Flipping y's sign half the time makes both addition and subtraction take the
      // effective-subtraction path.
      if (i % 2) y[0] ^= kSign;
      for (bool sub : {false, true}) {
        oracle.check(sub, x, y);
        if (::testing::Test::HasFailure()) return;
      }
      // Adding and subtracting x to itself also checks aliasing with both operands.
      expect_aliasing_agrees(false, x, x);
      expect_aliasing_agrees(true, x, x);
    }
  }
}

}  // namespace
