// Products of fixed-point arrays: the high-half estimate against its
// definition, the exact product against GMP, the dispatch and in-place use.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernels/products/thresholds.h"
#include "kernels/settings/flavour.h"
#include "lumval.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

// Two to the 63rd: a word at or above it in the rounding position rounds up, and a word equal to
// it marks an exact tie for the exact product.
constexpr uint64_t kHalf = 0x8000000000000000ull;
using Kernel = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);

// Adds v at word w of r (most significant word first), carrying toward word 0.
void add_at(Words &r, int64_t w, uint64_t v) {
  // The loop stops once no carry remains. A carry out of word 0 is dropped, so e must have room
  // above every column that is added.
  for (; v != 0 && w >= 0; --w) {
    const uint64_t s = r[static_cast<size_t>(w)] + v;
    // An unsigned sum wraps exactly when it ends up below the added value; that case gives the
    // carry of 1 into the next more significant word.
    v = s < v ? 1 : 0;
    r[static_cast<size_t>(w)] = s;
  }
}

// Adds one unit to words 1 .. n of p; a carry out of word 1 is lost.
void round_up(Words &p, int64_t n) {
  // Increments move from word n toward word 1 and stop at the first word that does not wrap to 0.
  // Word 0, which holds top, is never touched.
  for (int64_t w = n; w >= 1; --w) {
    if (++p[static_cast<size_t>(w)] != 0) break;
  }
}

// c holds the n result words and top holds the word above them, which the kernels return.
struct Result {
  Words c;
  uint64_t top;
};

// Columns 0 .. n in full and the high words of column n+1, then rounded up
// when the word below the result is at least one half.
Result high_half_reference(const Words &a, const Words &b) {
  const int64_t n = static_cast<int64_t>(a.size());
  // Layout of e: e[0] is top, e[1..n] is the result, and e[n+1] is the word below it that rounding
  // looks at.
  Words e(static_cast<size_t>(n + 2), 0);
  for (int64_t i = 0; i < n; ++i) {
    // Partial products below word n+1 are skipped. When i + j == n + 1, only the high half is
    // added, into e[n+1], and the low half is lost. For n = 3, pairs with i + j up to 4 take part.
    for (int64_t j = 0; j < n && i + j <= n + 1; ++j) {
      const unsigned __int128 p = static_cast<unsigned __int128>(a[i]) * b[j];
      if (i + j <= n) add_at(e, i + j + 1, static_cast<uint64_t>(p));
      add_at(e, i + j, static_cast<uint64_t>(p >> 64));
    }
  }
  const uint64_t top = e[0];
  // Any word of at least one half rounds up, ties included, whatever the parity of the last word.
  // top was read above, so rounding never changes it.
  if (e[static_cast<size_t>(n + 1)] >= kHalf) round_up(e, n);
  return {Words(e.begin() + 1, e.begin() + 1 + n), top};
}

// The exact product by GMP, rounded to nearest (ties to even) below word n.
Result exact_reference(const Words &a, const Words &b) {
  const int64_t n = static_cast<int64_t>(a.size());
  // GMP takes limbs least significant first, so the operands are reversed. p holds all 2n product
  // limbs. Reading word n+1 below needs n >= 2.
  std::vector<mp_limb_t> x(a.rbegin(), a.rend()), y(b.rbegin(), b.rend()), p(static_cast<size_t>(2 * n));
  mpn_mul_n(p.data(), x.data(), y.data(), n);
  Words w(p.rbegin(), p.rend());  // most significant word first
  const uint64_t top = w[0];
  const uint64_t below = w[static_cast<size_t>(n + 1)];
  bool rest = false;
  // rest is the sticky flag: it is set when any word below the rounding word is nonzero.
  for (int64_t k = n + 2; k < 2 * n; ++k) rest |= w[static_cast<size_t>(k)] != 0;
  // Ties round to even. With below == kHalf and no sticky bits, a last word of 2 is kept and a
  // last word of 3 becomes 4.
  if (below > kHalf || (below == kHalf && (rest || (w[static_cast<size_t>(n)] & 1)))) round_up(w, n);
  return {Words(w.begin() + 1, w.begin() + 1 + n), top};
}

Words random_array(Rng &rng, int64_t n) {
  Words w(static_cast<size_t>(n));
  random_mantissa(rng, w.data(), n);
  return w;
}

class PathParam : public CpuPathTest {};

void check(Kernel k, Result (*ref)(const Words &, const Words &), const Words &a, const Words &b, const char *what) {
  const int64_t n = static_cast<int64_t>(a.size());
  const Result want = ref(a, b);
  // The marker value shows any result word that the kernel fails to write.
  Words c(static_cast<size_t>(n), 0x0BADC0DEull);
  const uint64_t top = k(c.data(), a.data(), b.data(), n);
  ASSERT_EQ(hex(c), hex(want.c)) << what << " n=" << n << "\na=" << hex(a) << "\nb=" << hex(b);
  ASSERT_EQ(top, want.top) << what << " n=" << n;
}

TEST_P(PathParam, HighHalfMatchesItsDefinition) {
  Rng rng(42);
  for (int64_t n : {3, 4, 5, 17, 64, 79, 80, 81, 82, 161, 162, 300, 718, 719, 720}) {
    // Wide operands get fewer repetitions to keep the run time bounded.
    const int reps = n <= 82 ? 40 : 6;
    for (int r = 0; r < reps; ++r) {
      const Words a = random_array(rng, n), b = random_array(rng, n);
      check(morvel_array_mul_h, high_half_reference, a, b, "array_mul_h");
    }
  }
}

TEST_P(PathParam, KaratsubaIsTheRoundedExactProduct) {
  Rng rng(43);
  // Widths next to the threshold are capped at 1022, so a large threshold repeats 1022 instead of
  // going wider.
  const int64_t t = lumval::kToom3Words;  // where Toom-3 takes over
  for (int64_t n :
       {int64_t{3}, int64_t{4}, int64_t{5}, int64_t{40}, int64_t{41}, int64_t{80}, int64_t{81}, int64_t{160},
        int64_t{161}, int64_t{320}, int64_t{321}, int64_t{719}, int64_t{720}, int64_t{721},
        std::min<int64_t>(t - 1, 1022), std::min<int64_t>(t, 1022), std::min<int64_t>(t + 1, 1022), int64_t{1022}}) {
    const int reps = n <= 81 ? 40 : 6;
    for (int r = 0; r < reps; ++r) {
      Words a = random_array(rng, n), b = random_array(rng, n);
      // a[1] = 1 moves b[j] to product word j + 2. b[n-2] becomes the last result word, b[n-1] =
      // kHalf becomes the rounding word, and nothing lies below it. With r = 1, b[n-2] stays odd;
      // with r = 3, bit 1 of r subtracts 1 and makes it even.
      if (r % 2 == 1) {  // an exact tie below word n, Pn odd or even
        std::fill(a.begin(), a.end(), 0);
        std::fill(b.begin(), b.end(), 0);
        a[1] = 1;
        b[static_cast<size_t>(n - 2)] = rng() | 1;
        b[static_cast<size_t>(n - 1)] = kHalf;
        b[static_cast<size_t>(n - 2)] -= (r >> 1) & 1;
      }
      check(morvel_array_mul_k, exact_reference, a, b, "array_mul_k");
    }
  }
}

// Widths 1 and 2, below the widths the series use, follow the same
// definitions: at width 1 there is no word below the result to round on.
Result one_word_product(const Words &a, const Words &b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a[0]) * b[0];
  return {Words{static_cast<uint64_t>(p)}, static_cast<uint64_t>(p >> 64)};
}

TEST_P(PathParam, WidthsOneAndTwo) {
  Rng rng(45);
  for (int64_t n : {1, 2}) {
    for (int r = 0; r < 400; ++r) {
      Words a = random_array(rng, n), b = random_array(rng, n);
      // Every fourth repetition makes a all ones so that carries run the full length.
      if (r % 4 == 1) std::fill(a.begin(), a.end(), ~0ull);
      check(morvel_array_mul_h, n == 1 ? one_word_product : high_half_reference, a, b, "array_mul_h");
      check(morvel_array_mul_k, n == 1 ? one_word_product : exact_reference, a, b, "array_mul_k");
      check(morvel_array_mul, n == 1 ? one_word_product : high_half_reference, a, b, "array_mul");
    }
  }
}

TEST_P(PathParam, DispatchAtThreshold) {
  Rng rng(44);
  for (int64_t n : {718, 719, 720, 1022}) {
    const Words a = random_array(rng, n), b = random_array(rng, n);
    // morvel_array_mul gives the high-half estimate up to width 719 and the exact product from 720
    // on, unless the Windows flavour is set.
    const bool high_half = n <= 719 || lumval::flavour_windows;
    check(morvel_array_mul, high_half ? high_half_reference : exact_reference, a, b, "array_mul");
  }
}

// One worked case: the kernel, its two operands, and the result words and top it must give.
struct Edge {
  const char *what;
  Kernel kernel;
  Words a, b, c;
  uint64_t top;
};

TEST(ArrayMul, WorkedValues) {
  const Kernel H = morvel_array_mul_h, K = morvel_array_mul_k;
  const Words b = {0x1234, 0x8000000000000001ull, 0xFEDCBA9876543210ull};
  std::vector<Edge> cases;
  for (Kernel k : {H, K}) {
    cases.push_back({"1*b", k, {1, 0, 0}, b, b, 0});
    // b[1] = 1 lands in the last result word and kHalf in the rounding word, an exact tie on an
    // odd word, so both kernels give 2.
    cases.push_back({"tie, odd last word", k, {0, 1, 0}, {0, 1, kHalf}, {0, 0, 2}, 0});
    cases.push_back({"above tie", k, {0, 1, 0}, {0, 2, kHalf + 1}, {0, 0, 3}, 0});
    cases.push_back({"9*9", k, {9, 0, 0}, {9, 0, 0}, {81, 0, 0}, 0});
    // 2^32 times 2^32 is 2^64: it carries entirely into top and leaves the result words zero.
    cases.push_back({"2^32*2^32", k, {1ull << 32, 0, 0}, {1ull << 32, 0, 0}, {0, 0, 0}, 1});
  }
  // tie with an even last word: only the estimate rounds up
  cases.push_back({"tie, even last word, estimate", H, {0, 1, 0}, {0, 2, kHalf}, {0, 0, 3}, 0});
  // Rounding to even keeps the last word 2; the estimate above rounds the same tie up to 3.
  cases.push_back({"tie, even last word, exact", K, {0, 1, 0}, {0, 2, kHalf}, {0, 0, 2}, 0});
  for (const Edge &e : cases) {
    Words c(3, 0x0BADC0DEull);
    EXPECT_EQ(e.kernel(c.data(), e.a.data(), e.b.data(), 3), e.top) << e.what;
    EXPECT_EQ(hex(c), hex(e.c)) << e.what;
  }
}

TEST(ArrayMul, TieAtTheThreshold) {
  for (int64_t n : {719, 720}) {
    Words a(static_cast<size_t>(n), 0), b(static_cast<size_t>(n), 0);
    // This is the same tie as in WorkedValues: the last word is 2 and the rounding word is exactly
    // one half.
    a[1] = 1;
    b[static_cast<size_t>(n - 2)] = 2;
    b[static_cast<size_t>(n - 1)] = kHalf;
    Words c(static_cast<size_t>(n), 7);
    EXPECT_EQ(morvel_array_mul(c.data(), a.data(), b.data(), n), 0u);
    Words want(static_cast<size_t>(n), 0);
    // Width 719 takes the estimate, which rounds the tie up to 3. Width 720 rounds to even and
    // keeps 2, except under the Windows flavour.
    want[static_cast<size_t>(n - 1)] = (n == 719 || lumval::flavour_windows) ? 3 : 2;
    EXPECT_EQ(hex(c), hex(want)) << n;
  }
}

TEST_P(PathParam, InPlace) {
  Rng rng(45);
  for (Kernel k : {morvel_array_mul_h, morvel_array_mul_k, morvel_array_mul}) {
    for (int64_t n : {3, 41, 719, 720}) {
      const Words a = random_array(rng, n), b = random_array(rng, n);
      // The expected results come from separate output storage first, so each in-place call below
      // is checked against the kernel's own out-of-place answer.
      Words want(static_cast<size_t>(n)), sq(static_cast<size_t>(n));
      const uint64_t t = k(want.data(), a.data(), b.data(), n);
      const uint64_t tsq = k(sq.data(), a.data(), a.data(), n);
      Words x = a;
      EXPECT_EQ(k(x.data(), x.data(), b.data(), n), t);
      EXPECT_EQ(x, want) << "c = a, n=" << n;
      Words y = b;
      EXPECT_EQ(k(y.data(), a.data(), y.data(), n), t);
      EXPECT_EQ(y, want) << "c = b, n=" << n;
      Words z = a;
      EXPECT_EQ(k(z.data(), z.data(), z.data(), n), tsq);
      EXPECT_EQ(z, sq) << "c = a = b, n=" << n;
    }
  }
}

LUMVAL_ON_EACH_CPU_PATH(PathParam);

}  // namespace
