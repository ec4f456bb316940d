// The exact kernels read their words off a short product where its bound
// proves them: for every kind of operand they give the words of the full
// exact product, and the short product by itself proves exactly the cases it
// should (the rest fall back to the full product).
#include "kernels/products/short_product.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "kernels/products/thresholds.h"
#include "lumval.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"
#include "tests/support/stack_use.h"

using namespace lvtest;
using lumval::detail::ExactWay;

namespace {

constexpr uint64_t kHalf = 0x8000000000000000ull;
constexpr uint64_t kOnes = ~0ull;

Words random_words(Rng &rng, int64_t n, int64_t used) {
  Words w(static_cast<size_t>(n), 0);
  for (int64_t i = 0; i < used; ++i) w[static_cast<size_t>(i)] = rng() | (i + 1 == used ? 1 : 0);
  return w;
}

// The n words of z mod 2^(64n), most significant first.
Words to_words(const mpz_t z, int64_t n) {
  Words w(static_cast<size_t>(n), 0);
  size_t count = 0;
  std::vector<uint64_t> tmp(mpz_size(z) + 1);
  mpz_export(tmp.data(), &count, -1, 8, 0, 0, z);
  for (size_t i = 0; i < count && i < static_cast<size_t>(n); ++i) w[static_cast<size_t>(n) - 1 - i] = tmp[i];
  return w;
}

// y of n words with x * y = r * 2^(64e) + low modulo 2^(64j) and random
// words above word j (counted from the end); x is made odd.
Words solve(Rng &rng, Words &x, int64_t n, int64_t j, uint64_t r, int64_t e, uint64_t low = 0) {
  x.back() |= 1;
  mpz_t xz, m, want, y;
  mpz_inits(xz, m, want, y, nullptr);
  mpz_import(xz, x.size(), 1, 8, 0, 0, x.data());
  mpz_ui_pow_ui(m, 2, static_cast<unsigned long>(64 * j));
  mpz_set_ui(want, r);
  mpz_mul_2exp(want, want, static_cast<mp_bitcnt_t>(64 * e));
  mpz_add_ui(want, want, low);
  mpz_invert(y, xz, m);
  mpz_mul(y, y, want);
  mpz_mod(y, y, m);
  Words w = to_words(y, n);
  for (int64_t i = 0; i < n - j; ++i) w[static_cast<size_t>(i)] = rng();
  mpz_clears(xz, m, want, y, nullptr);
  return w;
}

// Operand kinds: the two mantissa words vectors (y empty: a square, both
// operands the same storage), and whether the short product alone proves
// the words of each kernel.
struct Kind {
  const char *what;
  std::function<void(Rng &, int64_t, Words &, Words &)> make;
  bool float_proves, array_proves;
};

const std::vector<Kind> &kinds() {
  static const std::vector<Kind> k = {
      {"random", [](Rng &r, int64_t n, Words &x, Words &y) { x = random_words(r, n, n), y = random_words(r, n, n); },
       true, true},
      {"random square", [](Rng &r, int64_t n, Words &x, Words &) { x = random_words(r, n, n); }, true, true},
      // every word all ones: the words below the result are zero and the
      // sum falls short across them
      {"all ones", [](Rng &, int64_t n, Words &x, Words &y) { x = y = Words(static_cast<size_t>(n), kOnes); }, false,
       false},
      {"all ones square", [](Rng &, int64_t n, Words &x, Words &) { x = Words(static_cast<size_t>(n), kOnes); }, false,
       false},
      // x * y built to end in the given words: dense operands whose words
      // below the result are zero down to a last one
      {"zero word n+1, a one far down",
       [](Rng &r, int64_t n, Words &x, Words &y) { x = random_words(r, n, n), y = solve(r, x, n, n - 1, 0, 0, 1); },
       false, false},
      {"half, a one far down",
       [](Rng &r, int64_t n, Words &x, Words &y) {
         x = random_words(r, n, n), y = solve(r, x, n, n - 1, kHalf, n - 2, 1);
       },
       true, false},
      {"word n all ones, a one far down",
       [](Rng &r, int64_t n, Words &x, Words &y) { x = random_words(r, n, n), y = solve(r, x, n, n, kOnes, n - 1, 1); },
       false, false},
      // and without the one, y has zero words at its end
      {"word n all ones, zeros",
       [](Rng &r, int64_t n, Words &x, Words &y) { x = random_words(r, n, n), y = solve(r, x, n, n, kOnes, n - 1); },
       true, true},
      // zero words at the end: the whole product inside the sum
      {"zero by random",
       [](Rng &r, int64_t n, Words &x, Words &y) { x = Words(static_cast<size_t>(n), 0), y = random_words(r, n, n); },
       true, true},
      {"one word by n",
       [](Rng &r, int64_t n, Words &x, Words &y) { x = random_words(r, n, 1), y = random_words(r, n, n); }, true, true},
      // a shorter operand of at most n / 2 words: the exact product
      {"a third by n",
       [](Rng &r, int64_t n, Words &x, Words &y) { x = random_words(r, n, n), y = random_words(r, n, n / 3 + 1); },
       true, true},
      {"3 by 5 words",
       [](Rng &r, int64_t n, Words &x, Words &y) { x = random_words(r, n, 3), y = random_words(r, n, 5); }, true, true},
      {"halves",
       [](Rng &r, int64_t n, Words &x, Words &y) {
         x = random_words(r, n, (n + 2) / 2), y = random_words(r, n, (n + 3) / 2);
       },
       true, true},
      {"halves square", [](Rng &r, int64_t n, Words &x, Words &) { x = random_words(r, n, (n + 2) / 2); }, true, true},
      {"uneven",
       [](Rng &r, int64_t n, Words &x, Words &y) {
         const int64_t m = std::min<int64_t>(100, n / 4);
         x = random_words(r, n, n + 2 - m), y = random_words(r, n, m);
       },
       true, true},
      // one pair past the line, whose low word alone is left out: x * y ends
      // in the words 0, 1, so the sum's last word is 0 with a word below
      // (both operands longer than half, so that the sum is taken)
      {"one past the line, a zero last word",
       [](Rng &r, int64_t n, Words &x, Words &y) {
         const int64_t lx = n / 2 + 1, ly = n + 3 - lx;
         x = random_words(r, lx, lx), y = solve(r, x, ly, 2, 0, 0, 1);
         x.resize(static_cast<size_t>(n), 0), y.resize(static_cast<size_t>(n), 0);
       },
       false, true},
      // ties of the array product on exact tails: word n + 1 one half, the
      // last word of the result even and odd
      {"exact tie, even",
       [](Rng &, int64_t n, Words &x, Words &y) {
         x = y = Words(static_cast<size_t>(n), 0);
         x[1] = 1, y[static_cast<size_t>(n - 2)] = 2, y[static_cast<size_t>(n - 1)] = kHalf;
       },
       true, true},
      {"exact tie, odd",
       [](Rng &, int64_t n, Words &x, Words &y) {
         x = y = Words(static_cast<size_t>(n), 0);
         x[1] = 1, y[static_cast<size_t>(n - 2)] = 3, y[static_cast<size_t>(n - 1)] = kHalf;
       },
       true, true},
      {"tie broken far down",
       [](Rng &, int64_t n, Words &x, Words &y) {
         x = y = Words(static_cast<size_t>(n), 0);
         x[1] = x[3] = 1, y[static_cast<size_t>(n - 2)] = 2, y[static_cast<size_t>(n - 1)] = kHalf;
       },
       true, true},
      // a few words past the line: the sum's last word proves the rest
      {"sparse past the line",
       [](Rng &r, int64_t n, Words &x, Words &y) {
         x = random_words(r, n, n / 2 + 8), y = random_words(r, n, n / 2 + 8);
       },
       true, true},
  };
  return k;
}

struct Outcome {
  Words c;
  uint64_t r;
  bool proved;
};

using Way = bool (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t, ExactWay, uint64_t *);

// One kernel on x, y (mantissa words, or the whole array): a number gets an
// exponent word in front.
Outcome run(Way way, ExactWay how, bool number, const Words &x, const Words &y, bool square) {
  Words a = x, b = y;
  if (number) {
    a.insert(a.begin(), kBias + 3);
    b.insert(b.begin(), kSign | (kBias - 5));
  }
  Outcome o{Words(a.size(), 0x0BADC0DEull), 0, true};
  const int64_t n = static_cast<int64_t>(x.size());
  o.proved = way(o.c.data(), a.data(), square ? a.data() : b.data(), n, how, &o.r);
  return o;
}

class ShortParam : public CpuPathTest {};

TEST_P(ShortParam, SameWordsAsTheFullProductAndProvesWhatItShould) {
  Rng rng(1985);
  const int64_t t = lumval::kShortProductWords;
  std::vector<int64_t> sizes = {t - 1, t, t + 1, 720, 721, 1022, 1023, 1024};
  for (int i = 0; i < 3; ++i) sizes.push_back(725 + static_cast<int64_t>(rng() % 1324));
  struct Kernel {
    const char *name;
    Way way;
    uint64_t (*exported)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);
    bool number;
  };
  const Kernel kernels[] = {{"float_mul_k", lumval::detail::float_mul_k_way, morvel_float_mul_k, true},
                            {"array_mul_k", lumval::detail::array_mul_k_way, morvel_array_mul_k, false}};
  for (int64_t n : sizes) {
    for (const Kind &kind : kinds()) {
      Words x, y;
      kind.make(rng, n, x, y);
      const bool square = y.empty();
      for (const Kernel &k : kernels) {
        SCOPED_TRACE(testing::Message() << k.name << ", " << kind.what << ", n=" << n);
        const Outcome full = run(k.way, ExactWay::full_only, k.number, x, y, square);
        const Outcome part = run(k.way, ExactWay::short_only, k.number, x, y, square);
        const bool proves = k.number ? kind.float_proves : kind.array_proves;
        EXPECT_EQ(part.proved, proves);
        if (part.proved) {
          ASSERT_EQ(hex(part.c), hex(full.c));
          ASSERT_EQ(part.r, full.r);
        }
        // the exported kernel, short product first where the size takes it
        Words a = x, b = y;
        if (k.number) {
          a.insert(a.begin(), kBias + 3);
          b.insert(b.begin(), kSign | (kBias - 5));
        }
        Words c(a.size(), 0x0BADC0DEull);
        ASSERT_EQ(k.exported(c.data(), a.data(), square ? a.data() : b.data(), n), full.r);
        ASSERT_EQ(hex(c), hex(full.c));
      }
    }
  }
}

// The full product after a short one that proved nothing stays within the
// stated stack, and so do the short product of the largest block and the
// exact product of the longest operand it takes.
TEST(ShortProduct, FallbackStaysWithinTheStatedStack) {
#if defined(LVTEST_ASAN)
  GTEST_SKIP() << "AddressSanitizer enlarges the stack frames";
#else
  Rng rng(7);
  for (int64_t n : {720, 1022, 2500}) {
    Words ones(static_cast<size_t>(n + 1), kOnes), c(static_cast<size_t>(n + 1));
    ones[0] = kBias;
    const Words r = random_number(rng, n), q = random_number(rng, n);
    Words half = q;  // the longest operand the exact product takes
    std::fill(half.begin() + n / 2 + 1, half.end(), 0);
    struct Case {
      const char *what;
      const Words &a, &b;
    };
    for (const Case &k : {Case{"fallback", ones, ones}, Case{"short", r, q}, Case{"exact", half, r}}) {
      for (auto kernel : {morvel_float_mul_k, morvel_array_mul_k}) {
        const auto call = [&] { kernel(c.data(), k.a.data(), k.b.data(), n); };
        call();
        EXPECT_LE(stack_used(call), lumval_stack_product(n)) << k.what << " n=" << n;
      }
    }
  }
#endif
}

LUMVAL_ON_EACH_CPU_PATH(ShortParam);

}  // namespace
