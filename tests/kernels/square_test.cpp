// Squares (both operands the same storage) against the general product of the
// operand and a copy of it in other storage: every word and the guard word
// equal, on every CPU path, for the exact products, the high-half sums and
// the kernels of numbers and fixed-point arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernels/products/engine.h"
#include "kernels/products/thresholds.h"
#include "kernels/settings/limits.h"
#include "lumval.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/words.h"

using namespace lvtest;

namespace {

// The sizes where a method starts or changes: 1 .. 80 (the fixed kernels,
// the base cases, the first engine levels), the first and second Toom-3
// levels, the high-half limit and the blocked rectangles, random ones up to
// 2048 words.
std::vector<int64_t> square_sizes() {
  std::vector<int64_t> s;
  for (int64_t n = 1; n <= 80; ++n) s.push_back(n);
  const int64_t t = lumval::kToom3Words, t2 = 3 * (t - 1) - 2;  // split3(t2).k + 1 == t
  for (int64_t n : {t - 1, t, t + 1, t2 - 1, t2, t2 + 1, lumval::kHighHalfMaxWords, lumval::kHighHalfMaxWords + 1,
                    int64_t{1022}, int64_t{1023}, int64_t{1024}, int64_t{1025}}) {
    s.push_back(n);
  }
  Rng rng(19);
  for (int i = 0; i < 4; ++i) s.push_back(81 + static_cast<int64_t>(rng() % (2048 - 81)));
  s.push_back(2048);
  return s;
}

// Mantissa words: random, all ones, or structured.
Words mantissa(Rng &rng, int64_t n, int kind) {
  Words w(static_cast<size_t>(n));
  for (auto &x : w) x = kind == 0 ? rng() : kind == 1 ? ~0ull : structured_word(rng);
  return w;
}

class Squares : public CpuPathTest {};

TEST_P(Squares, EqualTheGeneralProduct) {
  Rng rng(1919);
  for (int64_t n : square_sizes()) {
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " kind=" << kind);
      const Words x = mantissa(rng, n, kind), y = x;

      // the exact product and the high-half sums of numbers (k = n - 1) and
      // arrays (k = n)
      Words ws(static_cast<size_t>(lumval::detail::exact_workspace_words(n))), want = ws;
      lumval::detail::exact_product(ws.data(), x.data(), x.data(), n);
      lumval::detail::exact_product(want.data(), x.data(), y.data(), n);
      ASSERT_TRUE(std::equal(ws.begin(), ws.begin() + 2 * n, want.begin()));
      for (int64_t k : {n - 1, n}) {
        Words t(static_cast<size_t>(k + 2)), u = t;
        lumval::detail::high_half_product(t.data(), x.data(), x.data(), n, k);
        lumval::detail::high_half_product(u.data(), x.data(), y.data(), n, k);
        ASSERT_EQ(t, u) << "k=" << k;
      }

      // the kernels: numbers (the result in place of the operand too) and arrays
      Words a(static_cast<size_t>(n + 1)), b;
      a[0] = kBias + 5 - static_cast<uint64_t>(kind);
      std::copy(x.begin(), x.end(), a.begin() + 1);
      b = a;
      using Fn = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);
      const bool dispatch_only = n > 80;  // the larger sizes through the dispatch only
      for (Fn f : {morvel_float_mul, morvel_float_mul_h, morvel_float_mul_k}) {
        Words c(a.size()), d(a.size()), in_place = a;
        const uint64_t g = f(c.data(), a.data(), a.data(), n);
        ASSERT_EQ(g, f(d.data(), a.data(), b.data(), n));
        ASSERT_EQ(c, d);
        ASSERT_EQ(f(in_place.data(), in_place.data(), in_place.data(), n), g);
        ASSERT_EQ(in_place, d);
        if (dispatch_only) break;
      }
      for (Fn f : {morvel_array_mul, morvel_array_mul_h, morvel_array_mul_k}) {
        Words c(x.size()), d(x.size());
        const uint64_t g = f(c.data(), x.data(), x.data(), n);
        ASSERT_EQ(g, f(d.data(), x.data(), y.data(), n));
        ASSERT_EQ(c, d);
        if (dispatch_only) break;
      }
    }
  }
}

LUMVAL_ON_EACH_CPU_PATH(Squares);

}  // namespace
