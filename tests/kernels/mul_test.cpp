// Multiplication of numbers: the high-half product, the exact Karatsuba
// product and the dispatch between them.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kernels/products/thresholds.h"
#include "kernels/settings/flavour.h"
#include "lumval.h"
#include "tests/support/child.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

constexpr uint64_t kOne = kBias;  // exponent word of 1.0
constexpr uint64_t kHalf = 0x8000000000000000ull;
constexpr uint64_t kOnes = ~0ull;
constexpr uint64_t kFill = 0x0123456789ABCDEFull;  // untouched mantissa words

using Kernel = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);

struct Worked {
  const char *what;
  Kernel kernel;
  int64_t n;
  Words a, b;
  Words c;  // expected result; mantissa words kFill mean "left as they were"
  uint64_t g;
};

TEST(FloatMul, WorkedValues) {
  const Kernel H = morvel_float_mul_h, K = morvel_float_mul_k, M = morvel_float_mul;
  const Words one2 = num(2, kOne), one3 = num(3, kOne);
  const Words x15 = num(2, kOne, {kHalf}), three = num(2, 0x4000000000000000ull, {kHalf});
  const Words fifth = num(2, 0x3FFFFFFFFFFFFFFDull, {0x5555555555555555ull, 0x5555555555555555ull});
  const Words tiny = num(2, 1), half = num(2, 0x3FFFFFFFFFFFFFFEull), quarter = num(2, 0x3FFFFFFFFFFFFFFDull);
  const Words big = num(2, 0x7FFFFFFFFFFFFFFEull), two = num(2, 0x4000000000000000ull),
              four = num(2, 0x4000000000000001ull);
  const Words ones = num(2, kOne, {kOnes, kOnes}), eps = num(2, kOne, {0, 1});
  const Words inf = num(2, kInf, {5, 6}), minf = num(2, kSign | kInf), zero = num(2, 0, {7, 8});
  const Words mzero = num(2, kSign), five = num(2, 0x4000000000000001ull, {0x4000000000000000ull});
  const Words fill = num(2, 0, {kFill, kFill});
  std::vector<Worked> cases = {
      {"1*1 high-half n=2", H, 2, one2, one2, num(2, kOne), 4},
      {"1*1 high-half n=3", H, 3, one3, one3, num(3, kOne), 6},
      {"1*1 Karatsuba", K, 2, one2, one2, num(2, kOne), 0},
      {"1.5*1.5 high-half", H, 2, x15, x15, num(2, 0x4000000000000000ull, {0x2000000000000000ull}), 2},
      {"1.5*1.5 Karatsuba", K, 2, x15, x15, num(2, 0x4000000000000000ull, {0x2000000000000000ull}), 0},
      {"3*0x5555 high-half", H, 2, three, fifth, num(2, 0x3FFFFFFFFFFFFFFEull, {kOnes, kOnes}), 0x8000000000000004ull},
      {"3*0x5555 Karatsuba", K, 2, three, fifth, num(2, 0x3FFFFFFFFFFFFFFEull, {kOnes, kOnes}), 0x8000000000000000ull},
      {"(1+2^-128)^2 high-half", H, 2, eps, eps, num(2, kOne, {0, 2}), 4},
      {"(1+2^-128)^2 Karatsuba", K, 2, eps, eps, num(2, kOne, {0, 2}), 1},
      {"(2-2^-128)^2 Karatsuba", K, 2, ones, ones, num(2, 0x4000000000000000ull, {kOnes, kOnes - 1}), 1},
      {"smallest*0.5 high-half", H, 2, tiny, half, num(2, 0), 4},
      {"smallest*0.25 high-half", H, 2, tiny, quarter, num(2, 0), 5},
      {"smallest*0.5 Karatsuba", K, 2, tiny, half, num(2, 0), 0},
      {"smallest*0.25 Karatsuba", K, 2, tiny, quarter, num(2, 0), 1},
      {"-smallest*0.25", H, 2, num(2, kSign | 1), quarter, num(2, kSign), 5},
      {"largest exponent*2 high-half", H, 2, big, two, num(2, kInf), 4},
      {"largest exponent*2 Karatsuba", K, 2, big, two, num(2, kInf), 0},
      // overflow and underflow keep the mantissa words already written
      {"largest exponent*4 overflow", H, 2, big, four, num(2, kInf), 0},
      {"-largest exponent*4 overflow", K, 2, num(2, kSign | 0x7FFFFFFFFFFFFFFEull), four, num(2, kSign | kInf), 0},
      {"smallest*0.75 underflow", H, 2, tiny, num(2, 0x3FFFFFFFFFFFFFFEull, {kHalf}), num(2, 0, {kHalf}), 4},
      {"-0*5", H, 2, mzero, five, Words{kSign, kFill, kFill}, 0},
      {"5*-0", K, 2, five, mzero, Words{kSign, kFill, kFill}, 0},
      {"-0*-5 through mul", M, 2, mzero, num(2, kSign | 0x4000000000000001ull), Words{0, kFill, kFill}, 0},
      {"inf*0 through mul", M, 2, inf, zero, Words{kInf, kFill, kFill}, 0},
      {"0*-inf through mul", M, 2, zero, minf, Words{kSign | kInf, kFill, kFill}, 0},
  };
  // the kernels called directly with infinite operands: the Linux flavour tests
  // them in both kernels; elsewhere a kernel testing zeros only takes the
  // exponent field as an ordinary exponent
  const bool h_tests_inf = !lumval::flavour_macos, k_tests_inf = lumval::flavour_linux;
  cases.push_back(
      {"inf*0 high-half", H, 2, inf, zero, h_tests_inf ? Words{kInf, kFill, kFill} : Words{0, kFill, kFill}, 0});
  cases.push_back({"0*-inf Karatsuba", K, 2, zero, minf,
                   k_tests_inf ? Words{kSign | kInf, kFill, kFill} : Words{kSign, kFill, kFill}, 0});
  cases.push_back({"-inf*1.5 Karatsuba", K, 2, minf, x15,
                   k_tests_inf ? Words{kSign | kInf, kFill, kFill} : Words{kSign | kInf, kHalf, 0}, 0});
  if (!k_tests_inf) cases.back().c[0] = kSign | kInf;  // exponent 0x7FFF..FF stored as it is

  for (const Worked &t : cases) {
    Words c = fill;
    c.resize(static_cast<size_t>(t.n + 1), kFill);
    const uint64_t g = t.kernel(c.data(), t.a.data(), t.b.data(), t.n);
    EXPECT_EQ(hex(c), hex(t.c)) << t.what;
    EXPECT_EQ(g, t.g) << t.what;
  }
}

TEST(FloatMul, AllOnesSquared) {
  // (2 - 2^-64n)^2: integer part 3. At n = 2 the high-half estimate stays on
  // the right side of the last word; from n = 3 on the left-out products reach
  // across it, so the result is one unit low and the guard word is reserved.
  for (int64_t n : {2, 3, 17, 300}) {
    Words a(static_cast<size_t>(n + 1), kOnes);
    a[0] = kOne;
    Words c(static_cast<size_t>(n + 1));
    const uint64_t g = morvel_float_mul_h(c.data(), a.data(), a.data(), n);
    EXPECT_EQ(c[0], 0x4000000000000000ull);
    for (int64_t i = 1; i < n; ++i) EXPECT_EQ(c[static_cast<size_t>(i)], kOnes) << n;
    if (n == 2) {
      EXPECT_EQ(c[2], kOnes - 1);
      EXPECT_EQ(g, 2u);
    } else {
      EXPECT_EQ(c[static_cast<size_t>(n)], kOnes - 2) << n;
      EXPECT_EQ(g, kOnes) << n;
    }
  }
}

TEST(FloatMul, DispatchAtThreshold) {
  for (int64_t n : {719, 720}) {
    const Words one = num(n, kOne);
    Words c(static_cast<size_t>(n + 1), kFill);
    const uint64_t g = morvel_float_mul(c.data(), one.data(), one.data(), n);
    EXPECT_EQ(hex(c), hex(num(n, kOne))) << n;
    const bool high_half = n <= 719 || lumval::flavour_windows;
    EXPECT_EQ(g, high_half ? 2 * static_cast<uint64_t>(n) : 0u) << n;
  }
}

TEST(FloatMul, HighHalfScratchStaysNearTheResultSize) {
#if defined(LVTEST_ASAN)
  GTEST_SKIP() << "AddressSanitizer enlarges the stack frames";
#else
  // far above the precisions that take the Karatsuba product by default, the
  // high-half product needs its n + 1 scratch words and a bounded amount more:
  // run it on a thread with little more stack than that, in a child process
  // that reports a wrong result through its exit status
  constexpr int64_t n = 30000;
  struct Job {
    Words a, b, c;
    uint64_t g;
  };
  Rng rng(4242);
  Job job{random_number(rng, n), random_number(rng, n), Words(static_cast<size_t>(n + 1)), 0};
  Words want(static_cast<size_t>(n + 1));
  const uint64_t g = morvel_float_mul_h(want.data(), job.a.data(), job.b.data(), n);
  const ChildResult r = run_in_child([&] {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 * n + (128 << 10));
    pthread_t thread;
    auto body = [](void *p) -> void * {
      Job &j = *static_cast<Job *>(p);
      j.g = morvel_float_mul_h(j.c.data(), j.a.data(), j.b.data(), static_cast<int64_t>(j.c.size()) - 1);
      return nullptr;
    };
    if (pthread_create(&thread, &attr, body, &job) != 0) std::_Exit(2);
    pthread_join(thread, nullptr);
    if (job.c != want || job.g != g) std::_Exit(3);
  });
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 0);
#endif
}

class PathParam : public CpuPathTest {};

// The exact product cut to n words.
Cut exact_product(const Words &a, const Words &b, int64_t n) {
  Mp x(bits(n)), y(bits(n)), p(2 * bits(n));
  to_mpfr(x, a.data(), n);
  to_mpfr(y, b.data(), n);
  mpfr_mul(p, x, y, MPFR_RNDN);  // exact at this precision
  return cut(p, n);
}

int64_t cases_for(int64_t n) { return n <= 17 ? 1000 : n <= 300 ? 100 : 20; }

TEST_P(PathParam, KaratsubaIsExactAndRoundsLikeMpfr) {
  Rng rng(5150);
  // and around the size where Toom-3 takes over the exact product
  const int64_t t = lumval::kToom3Words;
  for (int64_t n :
       {int64_t{2}, int64_t{3}, int64_t{5}, int64_t{17}, int64_t{64}, int64_t{300}, int64_t{719}, int64_t{720},
        std::min<int64_t>(t - 1, 1022), std::min<int64_t>(t, 1022), std::min<int64_t>(t + 1, 1022), int64_t{1022}}) {
    Mp x(bits(n)), y(bits(n)), r(bits(n));
    for (int64_t i = 0; i < cases_for(n); ++i) {
      const Words a = random_number(rng, n), b = random_number(rng, n);
      const Cut exact = exact_product(a, b, n);
      Words c(static_cast<size_t>(n + 1));
      const uint64_t g = morvel_float_mul_k(c.data(), a.data(), b.data(), n);
      ASSERT_EQ(hex(c), hex(exact.c)) << "n=" << n << "\n" << hex(a) << "\n" << hex(b);
      ASSERT_EQ(g, exact.guard()) << "n=" << n;
      morvel_float_round_near(c.data(), g, n);
      to_mpfr(x, a.data(), n);
      to_mpfr(y, b.data(), n);
      mpfr_mul(r, x, y, MPFR_RNDN);
      ASSERT_EQ(hex(c), hex(from_mpfr(r, n))) << "n=" << n;
    }
  }
}

TEST_P(PathParam, HighHalfTruncatesAndBoundsItsGuard) {
  Rng rng(8086);
  for (int64_t n : {2, 3, 5, 17, 64, 300, 719, 720, 1022}) {
    for (int64_t i = 0; i < cases_for(n); ++i) {
      const Words a = random_number(rng, n), b = random_number(rng, n);
      const Cut exact = exact_product(a, b, n);
      Words c(static_cast<size_t>(n + 1));
      const uint64_t g = morvel_float_mul_h(c.data(), a.data(), b.data(), n);
      if (g == kOnes) {  // reserved: the exact product lies above c by (0, 2) units
        Mp e(2 * bits(n) + 64), s(2 * bits(n) + 64);
        to_mpfr(e, a.data(), n);
        to_mpfr(s, b.data(), n);
        mpfr_mul(e, e, s, MPFR_RNDN);
        to_mpfr(s, c.data(), n);
        mpfr_sub(e, e, s, MPFR_RNDN);
        mpfr_abs(e, e, MPFR_RNDN);
        const long unit = static_cast<long>(static_cast<int64_t>(c[0] & kInf) - static_cast<int64_t>(kBias)) - 64 * n;
        ASSERT_GT(mpfr_sgn(e.get()), 0);
        ASSERT_LT(mpfr_cmp_ui_2exp(e, 2, unit), 0);
        continue;
      }
      ASSERT_EQ(hex(c), hex(exact.c)) << "n=" << n << "\n" << hex(a) << "\n" << hex(b);
      ASSERT_LT(exact.next, g) << "n=" << n;
      ASSERT_LE(g - exact.next, 2 * static_cast<uint64_t>(n)) << "n=" << n;
    }
  }
}

TEST_P(PathParam, ResultMayShareStorageWithOperands) {
  Rng rng(31337);
  for (Kernel k : {morvel_float_mul_h, morvel_float_mul_k, morvel_float_mul}) {
    for (int64_t n : {2, 17, 719, 720}) {
      const Words a = random_number(rng, n), b = random_number(rng, n);
      Words want(static_cast<size_t>(n + 1)), sq(static_cast<size_t>(n + 1));
      const uint64_t g = k(want.data(), a.data(), b.data(), n);
      const uint64_t gsq = k(sq.data(), a.data(), a.data(), n);
      Words x = a;
      EXPECT_EQ(k(x.data(), x.data(), b.data(), n), g);
      EXPECT_EQ(x, want) << "c = a, n=" << n;
      Words y = b;
      EXPECT_EQ(k(y.data(), a.data(), y.data(), n), g);
      EXPECT_EQ(y, want) << "c = b, n=" << n;
      Words z = a;
      EXPECT_EQ(k(z.data(), z.data(), z.data(), n), gsq);
      EXPECT_EQ(z, sq) << "c = a = b, n=" << n;
    }
  }
}

// One mantissa word is the smallest precision of the products: the Karatsuba
// kernel gives the exact truncation and guard, the high-half product its
// bound, and the dispatch takes the high-half product.
TEST_P(PathParam, SingleWord) {
  Rng rng(2718);
  for (int i = 0; i < 3000; ++i) {
    Words a = random_number(rng, 1), b = random_number(rng, 1);
    if (i % 3 == 1) a[1] = kOnes;
    if (i % 5 == 2) b[1] = i % 2 ? kOnes : 0;
    const Cut exact = exact_product(a, b, 1);
    Words ck(2), ch(2), cm(2);
    const uint64_t gk = morvel_float_mul_k(ck.data(), a.data(), b.data(), 1);
    ASSERT_EQ(hex(ck), hex(exact.c)) << hex(a) << " " << hex(b);
    ASSERT_EQ(gk, exact.guard()) << hex(a) << " " << hex(b);
    const uint64_t gh = morvel_float_mul_h(ch.data(), a.data(), b.data(), 1);
    ASSERT_EQ(hex(ch), hex(exact.c)) << hex(a) << " " << hex(b);
    if (gh == kOnes) {  // reserved: the bound 2n passed 64 bits
      ASSERT_GE(exact.next, kOnes - 2) << hex(a) << " " << hex(b);
    } else {
      ASSERT_LT(exact.next, gh);
      ASSERT_LE(gh - exact.next, 2u);  // 2n: the product of one word is exact
    }
    ASSERT_EQ(morvel_float_mul(cm.data(), a.data(), b.data(), 1), gh);
    ASSERT_EQ(cm, ch);
  }
}

LUMVAL_ON_EACH_CPU_PATH(PathParam);

}  // namespace
