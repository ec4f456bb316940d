// Fixed-point array primitives: add, sub, multiply and divide by a word.
#include <gtest/gtest.h>

#include "lumval.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

using u128 = unsigned __int128;
constexpr uint64_t kOnes = ~0ull;

// ---- plain reference arithmetic (word 0 most significant) -------------------

uint64_t ref_add(Words &c, const Words &a, const Words &b) {
  uint64_t carry = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const u128 s = static_cast<u128>(a[i]) + b[i] + carry;
    c[i] = static_cast<uint64_t>(s);
    carry = static_cast<uint64_t>(s >> 64);
  }
  return carry;
}

uint64_t ref_sub(Words &c, const Words &a, const Words &b) {
  uint64_t borrow = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const u128 s = static_cast<u128>(a[i]) - b[i] - borrow;
    c[i] = static_cast<uint64_t>(s);
    borrow = static_cast<uint64_t>(s >> 64) & 1;
  }
  return borrow;
}

uint64_t ref_imul(Words &c, const Words &a, uint64_t m) {
  uint64_t carry = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const u128 p = static_cast<u128>(a[i]) * m + carry;
    c[i] = static_cast<uint64_t>(p);
    carry = static_cast<uint64_t>(p >> 64);
  }
  return carry;
}

// Long division from word k with 128-bit hardware arithmetic, then rounding
// to nearest with ties to even on the last word.
uint64_t ref_idiv(Words &q, const Words &a, uint64_t d, int64_t &fnz) {
  const int64_t n = static_cast<int64_t>(a.size());
  const int64_t k = fnz;
  if (k >= n) {
    std::fill(q.begin(), q.end(), 0);
    return 0;
  }
  uint64_t r = 0;
  for (int64_t i = 0; i < k; ++i) q[i] = 0;
  for (int64_t i = k; i < n; ++i) {
    const u128 cur = (static_cast<u128>(r) << 64) | a[i];
    q[i] = static_cast<uint64_t>(cur / d);
    r = static_cast<uint64_t>(cur % d);
  }
  const u128 twice = static_cast<u128>(r) * 2;
  if (twice > d || (twice == d && (q[n - 1] & 1))) {
    for (int64_t i = n - 1; i >= 0 && ++q[i] == 0; --i) {
    }
  }
  if (q[k] == 0) ++fnz;
  return r;
}

Words random_words(Rng &rng, int64_t n) {
  Words w(static_cast<size_t>(n));
  random_mantissa(rng, w.data(), n);
  return w;
}

// ---- worked values ------------------------------------------------------------

TEST(ArrayAddSub, WorkedValues) {
  const Words ones(3, kOnes);
  Words c(3);
  EXPECT_EQ(morvel_array_add(c.data(), ones.data(), ones.data(), 3), 1u);
  EXPECT_EQ(c, (Words{kOnes, kOnes, kOnes - 1}));

  struct Case {
    Words a, b, c;
    uint64_t borrow;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, kOnes, 0}, 0},          // 1 - 2^-64
      {{0, 0, 0}, {0, 0, 1}, {kOnes, kOnes, kOnes}, 1},  // 0 - one unit
      {{0, 0, 0}, {1, 0, 0}, {kOnes, 0, 0}, 1},          // 0 - 1
      {{5, 7, 9}, {5, 7, 9}, {0, 0, 0}, 0},
  };
  for (const Case &t : cases) {
    Words r(3, 0xDEAD);
    EXPECT_EQ(morvel_array_sub(r.data(), t.a.data(), t.b.data(), 3), t.borrow) << hex(t.a) << " - " << hex(t.b);
    EXPECT_EQ(r, t.c) << hex(t.a) << " - " << hex(t.b);
  }
}

TEST(ArrayImul, WorkedValues) {
  on_each_cpu_path([] {
    Words c(3, 0xDEAD);
    const Words a{9, 0, 0};
    EXPECT_EQ(morvel_array_imul(c.data(), a.data(), 0, 3), 0u);
    EXPECT_EQ(c, Words(3, 0));
    EXPECT_EQ(morvel_array_imul(c.data(), a.data(), 10, 3), 0u);
    EXPECT_EQ(c, (Words{90, 0, 0}));
    // all ones times all ones: carry word m - 1, words 0..n-2 all ones, last word 1
    const Words ones(5, kOnes);
    EXPECT_EQ(morvel_array_imul(c.data(), ones.data(), kOnes, 3), kOnes - 1);
    EXPECT_EQ(c, (Words{kOnes, kOnes, 1}));
  });
}

TEST(ArrayIdiv, WorkedValues) {
  struct Case {
    Words a;
    uint64_t d;
    int64_t fnz;
    Words q;
    uint64_t r;
    int64_t fnz_after;
  } cases[] = {
      {{1, 0, 0}, 3, 0, {0, 0x5555555555555555ull, 0x5555555555555555ull}, 1, 1},
      {{1, 0, 0}, 6, 0, {0, 0x2AAAAAAAAAAAAAAAull, 0xAAAAAAAAAAAAAAABull}, 4, 1},
      {{0, 0, 3}, 2, 0, {0, 0, 2}, 1, 1},  // tie, odd last word: rounded up
      {{0, 0, 5}, 2, 0, {0, 0, 2}, 1, 1},  // tie, even last word: kept
      {{0, 0, 5}, 2, 2, {0, 0, 2}, 1, 2},  // counter at the first nonzero word
      {{7, 7, 7}, 3, 3, {0, 0, 0}, 0, 3},  // counter at n: all zero, counter kept
      {{7, 7, 7}, 3, 9, {0, 0, 0}, 0, 9},
      {{9, 9, 1}, 5, 2, {0, 0, 0}, 1, 3},                                      // words before the counter are not read
      {{4, 0, 0}, 1, 0, {4, 0, 0}, 0, 0},                                      // d = 1 copies
      {{0, kOnes, kOnes}, 2, 1, {0, 1ull << 63, 0}, 1, 1},                     // tie, odd: the carry runs up a word
      {{0, 1, kOnes}, 2, 0, {0, 1, 0}, 1, 1},                                  // the carry makes q[1] nonzero
      {{0, 2, 1}, 2, 1, {0, 1, 0}, 1, 1},                                      // tie on a zero last word: kept
      {{1ull << 63, 0, 1ull << 62}, 1ull << 63, 0, {1, 0, 0}, 1ull << 62, 0},  // largest divisor, tie kept
      {{1ull << 63, 0, 3ull << 62}, 1ull << 63, 0, {1, 0, 2}, 1ull << 62, 0},  // tie, odd: rounded up
      {{1ull << 63, 0, (1ull << 62) + 1}, 1ull << 63, 0, {1, 0, 1}, (1ull << 62) + 1, 0},  // 2r > d
  };
  for (const Case &t : cases) {
    Words q(3, 0xDEAD);
    int64_t fnz = t.fnz;
    EXPECT_EQ(morvel_array_idiv(q.data(), t.a.data(), t.d, 3, &fnz), t.r) << hex(t.a) << " / " << t.d;
    EXPECT_EQ(q, t.q) << hex(t.a) << " / " << t.d;
    EXPECT_EQ(fnz, t.fnz_after) << hex(t.a) << " / " << t.d;
  }
  // in place with the counter at 2: words 0 and 1 are cleared even though nonzero
  Words a{5, 6, 9};
  int64_t fnz = 2;
  EXPECT_EQ(morvel_array_idiv(a.data(), a.data(), 4, 3, &fnz), 1u);
  EXPECT_EQ(a, (Words{0, 0, 2}));
  EXPECT_EQ(fnz, 2);
}

// ---- against the reference ----------------------------------------------------

std::vector<int64_t> sizes() {
  std::vector<int64_t> s;
  for (int64_t n = 1; n <= 12; ++n) s.push_back(n);
  for (int64_t n : {15, 16, 17, 31, 32, 33, 64, 100, 255, 256, 257, 719, 720, 1022, 1023, 1024, 1100}) s.push_back(n);
  Rng rng(7);
  for (int i = 0; i < 30; ++i) s.push_back(1 + static_cast<int64_t>(rng() % 1100));
  return s;
}

TEST(ArrayAddSubImul, MatchReferenceAtAllSizesAndInPlace) {
  on_each_cpu_path([] {
    Rng rng(101);
    for (int64_t n : sizes()) {
      for (int rep = 0; rep < 6; ++rep) {
        const Words a = random_words(rng, n), b = random_words(rng, n);
        const uint64_t m = rep == 0 ? kOnes : rep == 1 ? (1ull << 63) : rep == 2 ? 10 : rng();
        Words want(n), got(n, 0xDEAD);
        uint64_t w = ref_add(want, a, b);
        EXPECT_EQ(morvel_array_add(got.data(), a.data(), b.data(), n), w) << n;
        EXPECT_EQ(got, want) << "add n=" << n;
        w = ref_sub(want, a, b);
        EXPECT_EQ(morvel_array_sub(got.data(), a.data(), b.data(), n), w) << n;
        EXPECT_EQ(got, want) << "sub n=" << n;
        w = ref_imul(want, a, m);
        EXPECT_EQ(morvel_array_imul(got.data(), a.data(), m, n), w) << n;
        EXPECT_EQ(got, want) << "imul n=" << n << " m=" << m;

        // in place: the result shares the first or the second operand
        Words x = a;
        ref_add(want, a, b);
        morvel_array_add(x.data(), x.data(), b.data(), n);
        EXPECT_EQ(x, want) << "add in place n=" << n;
        x = b;
        ref_sub(want, a, b);
        morvel_array_sub(x.data(), a.data(), x.data(), n);
        EXPECT_EQ(x, want) << "sub into b n=" << n;
        x = a;
        ref_add(want, a, a);
        morvel_array_add(x.data(), x.data(), x.data(), n);
        EXPECT_EQ(x, want) << "add all shared n=" << n;
        x = a;
        ref_imul(want, a, m);
        morvel_array_imul(x.data(), x.data(), m, n);
        EXPECT_EQ(x, want) << "imul in place n=" << n;
      }
    }
  });
}

TEST(ArrayIdiv, MatchesReferenceAtAllSizesAndCounters) {
  Rng rng(202);
  for (int64_t n : sizes()) {
    for (int rep = 0; rep < 12; ++rep) {
      Words a = random_words(rng, n);
      uint64_t d;
      switch (rep % 6) {
        case 0:
          d = 2 + rng() % 30;
          break;
        case 1:
          d = 1ull << (rng() % 64);
          break;
        case 2:
          d = (1ull << 63) - rng() % 3;
          break;
        case 3:
          d = 1 + (rng() >> (1 + rng() % 63));
          break;
        case 4:
          d = 3;
          break;
        default:
          d = 2 + rng() % 1000;
          break;
      }
      // counter at 0, inside (leading words zeroed) and at n
      int64_t k = rep < 4 ? 0 : rep < 10 ? static_cast<int64_t>(rng() % static_cast<uint64_t>(n)) : n;
      for (int64_t i = 0; i < k && i < n; ++i) a[i] = 0;
      if (rep == 7 && k < n) a[k] = 0;  // a counter below the first nonzero word
      Words want(n), got(n, 0xDEAD);
      int64_t want_k = k, got_k = k;
      const uint64_t r = ref_idiv(want, a, d, want_k);
      EXPECT_EQ(morvel_array_idiv(got.data(), a.data(), d, n, &got_k), r) << "n=" << n << " d=" << d;
      EXPECT_EQ(got, want) << "n=" << n << " d=" << d << " k=" << k;
      EXPECT_EQ(got_k, want_k) << "n=" << n << " d=" << d;
      // in place
      int64_t in_k = k;
      morvel_array_idiv(a.data(), a.data(), d, n, &in_k);
      EXPECT_EQ(a, want) << "in place n=" << n << " d=" << d;
      EXPECT_EQ(in_k, want_k);
    }
  }
}

TEST(ArrayIdiv, TiesRoundToEven) {
  Rng rng(303);
  for (int64_t n : {1, 2, 3, 9}) {
    for (int rep = 0; rep < 200; ++rep) {
      // a = q*d + d/2 with an even d: an exact tie
      const uint64_t d = 2 * (1 + (rng() >> (1 + rng() % 62)));
      Words q0 = random_words(rng, n);
      Words a(n);
      q0[0] = n == 1 ? q0[0] % (kOnes / d) : 0;  // keep the product within n words
      uint64_t carry = ref_imul(a, q0, d);
      ASSERT_EQ(carry, 0u);
      Words half(n, 0);
      half[n - 1] = d / 2;
      ref_add(a, a, half);
      Words got(n);
      int64_t fnz = 0;
      EXPECT_EQ(morvel_array_idiv(got.data(), a.data(), d, n, &fnz), d / 2);
      Words want = q0;
      if (q0[n - 1] & 1) {
        for (int64_t i = n - 1; i >= 0 && ++want[i] == 0; --i) {
        }
      }
      EXPECT_EQ(got, want) << "d=" << d << " q0=" << hex(q0);
    }
  }
}

// A series loop divides a term in place by 2, 3, 4, ... and keeps the counter;
// it must stay exactly the index of the first nonzero word until the term is 0.
TEST(ArrayIdiv, CounterStaysExactThroughASeries) {
  for (int64_t n : {2, 5, 40}) {
    Words t(n, 0);
    t[0] = 1;
    int64_t fnz = 0;
    for (uint64_t k = 2; fnz < n && k < 100000; ++k) {
      morvel_array_idiv(t.data(), t.data(), k, n, &fnz);
      int64_t first = 0;
      while (first < n && t[first] == 0) ++first;
      ASSERT_EQ(fnz, first) << "n=" << n << " k=" << k;
    }
    EXPECT_EQ(fnz, n);
  }
}

TEST(ArrayPrimitives, OutsideTheContractStaySafe) {
  Words guard{11, 22};
  int64_t fnz = 0;
  // n < 1: nothing is read or written
  EXPECT_EQ(morvel_array_add(guard.data(), nullptr, nullptr, 0), 0u);
  EXPECT_EQ(morvel_array_sub(guard.data(), nullptr, nullptr, -3), 0u);
  EXPECT_EQ(morvel_array_imul(guard.data(), nullptr, 7, 0), 0u);
  EXPECT_EQ(morvel_array_idiv(guard.data(), nullptr, 7, -1, &fnz), 0u);
  EXPECT_EQ(guard, (Words{11, 22}));
  EXPECT_EQ(fnz, 0);

  // a negative counter is taken as 0
  const Words a{1, 0, 0};
  Words q(3);
  fnz = -5;
  EXPECT_EQ(morvel_array_idiv(q.data(), a.data(), 3, 3, &fnz), 1u);
  EXPECT_EQ(q, (Words{0, 0x5555555555555555ull, 0x5555555555555555ull}));
  EXPECT_EQ(fnz, 1);

  // d = 0 saturates from the counter on, remainder 0
  fnz = 1;
  EXPECT_EQ(morvel_array_idiv(q.data(), a.data(), 0, 3, &fnz), 0u);
  EXPECT_EQ(q, (Words{0, kOnes, kOnes}));
  EXPECT_EQ(fnz, 1);

  // divisors above 2^63 still round by the exact comparison of 2r with d
  const uint64_t d = kOnes - 4;  // odd
  const Words b{0, d - 1, 3};    // final remainder d - 2: 2r passes 64 bits and rounds up
  Words want(3), got(3);
  int64_t k1 = 0, k2 = 0;
  const uint64_t r = ref_idiv(want, b, d, k1);
  EXPECT_EQ(morvel_array_idiv(got.data(), b.data(), d, 3, &k2), r);
  EXPECT_EQ(got, want);
  EXPECT_EQ(got[2], kOnes);  // d + 3 rounded up
}

}  // namespace
