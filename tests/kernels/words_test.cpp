// The word primitives of each instruction set against the plain C++
// reference, at every length from 0 to 80 words and a few long ones, in
// separate storage and with the results sharing storage with the operands.
#include <gtest/gtest.h>

#include <vector>

#include "kernels/words/primitives.h"
#include "tests/support/cpu_paths.h"
#include "tests/support/oracle.h"

using namespace lvtest;
using lumval::words::Ref;

namespace {

std::vector<int64_t> lengths() {
  std::vector<int64_t> n;
  for (int64_t k = 0; k <= 80; ++k) n.push_back(k);
  for (int64_t k : {127, 128, 129, 255, 1000, 1023}) n.push_back(k);
  return n;
}

// Words that exercise carries, borrows and shifts: random, all ones, zeros.
Words operand(Rng &rng, int64_t n, int kind) {
  Words w(static_cast<size_t>(n));
  for (auto &x : w) x = kind == 0 ? rng() : kind == 1 ? ~0ull : kind == 2 ? 0 : structured_word(rng);
  return w;
}

// An operand with one word in front of it (index 0) that the shifted chains
// read as b[-1].
Words with_front(Rng &rng, const Words &w) {
  Words f(w.size() + 1);
  f[0] = rng();
  std::copy(w.begin(), w.end(), f.begin() + 1);
  return f;
}

// W::addlsh_n against the expected result: in separate storage, with r = a
// and with r = b.
template <class W>
void expect_addlsh(const Words &a, const Words &b, int64_t n, unsigned s, const Words &want, uint64_t cw) {
  Words r(a.size()), ra = a, rb = b;
  EXPECT_EQ(W::addlsh_n(r.data(), a.data(), b.data(), n, s), cw) << "n=" << n << " s=" << s;
  EXPECT_EQ(W::addlsh_n(ra.data(), ra.data(), b.data(), n, s), cw);
  EXPECT_EQ(W::addlsh_n(rb.data(), a.data(), rb.data(), n, s), cw);
  EXPECT_EQ(r, want) << "n=" << n << " s=" << s;
  EXPECT_EQ(ra, want) << "r = a, n=" << n << " s=" << s;
  EXPECT_EQ(rb, want) << "r = b, n=" << n << " s=" << s;
}

// W::sum_diff_n against the expected sum and difference: in separate
// storage, the sum over b and the difference over a, and the other way round.
template <class W>
void expect_sum_diff(const Words &a, const Words &b, int64_t n, const Words &ws, const Words &wd, uint64_t cw) {
  Words sum(a.size()), diff(a.size());
  EXPECT_EQ(W::sum_diff_n(sum.data(), diff.data(), a.data(), b.data(), n), cw) << "n=" << n;
  EXPECT_EQ(sum, ws) << "n=" << n;
  EXPECT_EQ(diff, wd) << "n=" << n;
  Words pa = a, pb = b;
  EXPECT_EQ(W::sum_diff_n(pb.data(), pa.data(), pa.data(), pb.data(), n), cw);
  EXPECT_EQ(pb, ws) << "n=" << n;
  EXPECT_EQ(pa, wd) << "n=" << n;
  pa = a, pb = b;
  EXPECT_EQ(W::sum_diff_n(pa.data(), pb.data(), pa.data(), pb.data(), n), cw);
  EXPECT_EQ(pa, ws) << "n=" << n;
  EXPECT_EQ(pb, wd) << "n=" << n;
}

// The single-word carries of the reference set, which every set shares: a
// word added or subtracted at the last word equals the chain with a vector
// holding that word, in separate storage and in place; the words above the
// carry are copied.
TEST(Words, SingleWordCarries) {
  Rng rng(7);
  for (int64_t n : lengths()) {
    for (int kind = 0; kind < 4; ++kind) {
      const Words a = operand(rng, n, kind);
      for (uint64_t w : {uint64_t{0}, uint64_t{1}, uint64_t{2}, ~uint64_t{0}, uint64_t{rng()}}) {
        for (bool sub : {false, true}) {
          Words b(a.size(), 0), want(a.size());
          if (n > 0) b.back() = w;
          const uint64_t cw =
              sub ? Ref::sub_n(want.data(), a.data(), b.data(), n) : Ref::add_n(want.data(), a.data(), b.data(), n);
          const uint64_t expect = n == 0 ? w : cw;
          Words r(a.size(), 0xDEAD), in = a;
          ASSERT_EQ(sub ? Ref::sub_1(r.data(), a.data(), n, w) : Ref::add_1(r.data(), a.data(), n, w), expect)
              << n << " " << sub;
          ASSERT_EQ(sub ? Ref::sub_1(in.data(), in.data(), n, w) : Ref::add_1(in.data(), in.data(), n, w), expect);
          ASSERT_EQ(r, want) << n << " " << sub;
          ASSERT_EQ(in, want) << n << " " << sub;
        }
      }
      // the order of two vectors: equal, and one word apart at each place
      Words b = a;
      ASSERT_EQ(Ref::cmp(a.data(), b.data(), n), 0);
      if (n > 0) {
        const size_t k = static_cast<size_t>(rng() % static_cast<uint64_t>(n));
        b[k] ^= 1;
        const int want = a[k] < b[k] ? -1 : 1;
        ASSERT_EQ(Ref::cmp(a.data(), b.data(), n), want);
        ASSERT_EQ(Ref::cmp(b.data(), a.data(), n), -want);
      }
    }
  }
}

template <class W>
class WordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::is_same_v<W, lumval::words::Bmi2> && lumval::best_cpu_path() < lumval::CpuPath::bmi2_adx) {
      GTEST_SKIP() << "the processor has no BMI2/ADX";
    }
  }
};
using Sets = ::testing::Types<lumval::words::X86, lumval::words::Bmi2>;
TYPED_TEST_SUITE(WordsTest, Sets);

// r = f(a, b) for the two-operand chains: separate storage, r = a, r = b and
// r one word above b.
TYPED_TEST(WordsTest, CarryChains) {
  using W = TypeParam;
  Rng rng(1);
  for (int64_t n : lengths()) {
    for (int kind = 0; kind < 4; ++kind) {
      const Words a = operand(rng, n, kind), b = operand(rng, n, (kind + rng() % 4) % 4);
      for (uint64_t cin : {0u, 1u}) {
        for (bool sub : {false, true}) {
          // add_n/sub_n take no carry in; add_nc/sub_nc take cin
          auto fast = [&](uint64_t *r, const uint64_t *x, const uint64_t *y) {
            if (cin == 0) return sub ? W::sub_n(r, x, y, n) : W::add_n(r, x, y, n);
            return sub ? W::sub_nc(r, x, y, n, cin) : W::add_nc(r, x, y, n, cin);
          };
          Words want(a.size());
          const uint64_t cw = sub ? Ref::sub_nc(want.data(), a.data(), b.data(), n, cin)
                                  : Ref::add_nc(want.data(), a.data(), b.data(), n, cin);
          Words r(a.size());
          ASSERT_EQ(fast(r.data(), a.data(), b.data()), cw) << n;
          ASSERT_EQ(r, want) << "n=" << n << " sub=" << sub;
          Words ra = a;
          ASSERT_EQ(fast(ra.data(), ra.data(), b.data()), cw);
          ASSERT_EQ(ra, want) << "r = a, n=" << n;
          Words rb = b;
          ASSERT_EQ(fast(rb.data(), a.data(), rb.data()), cw);
          ASSERT_EQ(rb, want) << "r = b, n=" << n;
          Words above(b.size() + 1);  // b at word 0, r at word 1
          std::copy(b.begin(), b.end(), above.begin());
          ASSERT_EQ(fast(above.data() + 1, a.data(), above.data()), cw);
          ASSERT_TRUE(std::equal(want.begin(), want.end(), above.begin() + 1)) << "r above b, n=" << n;
        }
      }
      // the two-chain forms: r = a + b + c and r = a + b - c, also with r = a
      const Words c = operand(rng, n, (kind + 1) % 4);
      for (bool minus : {false, true}) {
        Words want = a, r = a;
        const uint64_t cw = minus ? Ref::add_sub_n(want.data(), a.data(), b.data(), c.data(), n)
                                  : Ref::add_add_n(want.data(), a.data(), b.data(), c.data(), n);
        const uint64_t cr = minus ? W::add_sub_n(r.data(), r.data(), b.data(), c.data(), n)
                                  : W::add_add_n(r.data(), r.data(), b.data(), c.data(), n);
        ASSERT_EQ(cr, cw) << "n=" << n << " minus=" << minus;
        ASSERT_EQ(r, want) << "n=" << n << " minus=" << minus;
      }
    }
  }
}

TYPED_TEST(WordsTest, ShiftedChains) {
  using W = TypeParam;
  Rng rng(2);
  for (int64_t n : lengths()) {
    for (int kind = 0; kind < 4; ++kind) {
      const Words a = operand(rng, n, kind), bw = with_front(rng, operand(rng, n, (kind + 2) % 4));
      const uint64_t *b = bw.data() + 1;
      for (unsigned s : {1u, 7u, 32u, 63u, static_cast<unsigned>(1 + rng() % 63)}) {
        for (uint64_t cin : {0u, 1u}) {
          for (bool sub : {false, true}) {
            Words want(a.size()), r(a.size());
            const uint64_t cw = sub ? Ref::sub_rsh_n(want.data(), a.data(), b, n, s, cin)
                                    : Ref::add_rsh_n(want.data(), a.data(), b, n, s, cin);
            const uint64_t cr =
                sub ? W::sub_rsh_n(r.data(), a.data(), b, n, s, cin) : W::add_rsh_n(r.data(), a.data(), b, n, s, cin);
            ASSERT_EQ(cr, cw) << "n=" << n << " s=" << s << " sub=" << sub;
            ASSERT_EQ(r, want) << "n=" << n << " s=" << s << " sub=" << sub;
            // r = a, and r at b itself (the result overwrites the words read)
            Words ra = a;
            ASSERT_EQ(sub ? W::sub_rsh_n(ra.data(), ra.data(), b, n, s, cin)
                          : W::add_rsh_n(ra.data(), ra.data(), b, n, s, cin),
                      cw);
            ASSERT_EQ(ra, want);
            Words rb = bw;
            ASSERT_EQ(sub ? W::sub_rsh_n(rb.data() + 1, a.data(), rb.data() + 1, n, s, cin)
                          : W::add_rsh_n(rb.data() + 1, a.data(), rb.data() + 1, n, s, cin),
                      cw);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), rb.begin() + 1)) << "r = b, n=" << n << " s=" << s;
          }
        }
      }
      if (n == 0) continue;
      for (unsigned s : {1u, 13u, 63u}) {  // plain shifts, also in place
        const uint64_t in = rng();
        Words wl(a.size()), wr(a.size()), rl(a.size()), rr(a.size());
        const uint64_t ol = Ref::lshift(wl.data(), a.data(), n, s, in);
        const uint64_t orr = Ref::rshift(wr.data(), a.data(), n, s, in);
        ASSERT_EQ(W::lshift(rl.data(), a.data(), n, s, in), ol);
        ASSERT_EQ(W::rshift(rr.data(), a.data(), n, s, in), orr);
        ASSERT_EQ(rl, wl);
        ASSERT_EQ(rr, wr);
        rl = a;
        rr = a;
        W::lshift(rl.data(), rl.data(), n, s, in);
        W::rshift(rr.data(), rr.data(), n, s, in);
        ASSERT_EQ(rl, wl);
        ASSERT_EQ(rr, wr);
      }
    }
  }
}

// The passes of the Toom evaluations and interpolations against the
// reference set: r = a + (b << s), the sum and difference in one pass, each
// also with the results over the operands, and the exact divisions by
// factors of 2^64 - 1 (in place too; an inexact dividend reports a nonzero
// word).
TYPED_TEST(WordsTest, ToomPasses) {
  using W = TypeParam;
  Rng rng(6);
  for (int64_t n : lengths()) {
    for (int kind = 0; kind < 4; ++kind) {
      const Words a = operand(rng, n, kind), b = operand(rng, n, (kind + 1 + rng() % 3) % 4);
      for (unsigned s : {1u, 2u, 3u, 63u, static_cast<unsigned>(1 + rng() % 63)}) {
        Words want(a.size());
        expect_addlsh<W>(a, b, n, s, want, Ref::addlsh_n(want.data(), a.data(), b.data(), n, s));
      }
      Words ws(a.size()), wd(a.size());
      expect_sum_diff<W>(a, b, n, ws, wd, Ref::sum_diff_n(ws.data(), wd.data(), a.data(), b.data(), n));
      if (n == 0) continue;
      for (uint64_t d : {uint64_t{3}, uint64_t{5}, uint64_t{15}, uint64_t{0xFFFFFFFF}, ~uint64_t{0}}) {
        Words q = a, m(a.size()), want(a.size()), r(a.size());
        q[0] = (q[0] >> 1) / d;  // d q fits in n words
        ASSERT_EQ(Ref::mul_1(m.data(), q.data(), n, d), 0u);
        const auto divide = [d](auto set, uint64_t *r, const uint64_t *x, int64_t n) {
          using S = decltype(set);
          return d == 3 ? S::divexact_by3(r, x, n) : S::divexact_by_factor(r, x, n, d);
        };
        ASSERT_EQ(divide(Ref{}, want.data(), m.data(), n), 0u);
        ASSERT_EQ(divide(W{}, r.data(), m.data(), n), 0u) << "n=" << n << " d=" << d;
        ASSERT_EQ(r, want) << "n=" << n << " d=" << d;
        ASSERT_EQ(r, q) << "n=" << n << " d=" << d;
        m.back() ^= 1;  // one away from a multiple of d
        ASSERT_NE(divide(W{}, r.data(), m.data(), n), 0u) << "n=" << n << " d=" << d;
        m.back() ^= 1;
        ASSERT_EQ(divide(W{}, m.data(), m.data(), n), 0u);
        ASSERT_EQ(m, q) << "in place, n=" << n << " d=" << d;
      }
    }
  }
}

TYPED_TEST(WordsTest, ProductsByAWord) {
  using W = TypeParam;
  Rng rng(3);
  for (int64_t n : lengths()) {
    for (int kind = 0; kind < 4; ++kind) {
      const Words a = operand(rng, n, kind), r0 = operand(rng, n, (kind + 1) % 4);
      for (uint64_t m : {uint64_t{0}, uint64_t{1}, ~uint64_t{0}, uint64_t{rng()}}) {
        Words want(a.size()), r(a.size());
        const uint64_t cw = Ref::mul_1(want.data(), a.data(), n, m);
        ASSERT_EQ(W::mul_1(r.data(), a.data(), n, m), cw) << "mul_1 n=" << n;
        ASSERT_EQ(r, want);
        r = a;
        ASSERT_EQ(W::mul_1(r.data(), r.data(), n, m), cw);
        ASSERT_EQ(r, want) << "mul_1 in place n=" << n;
        for (bool sub : {false, true}) {
          Words wa = r0, ra = r0;
          const uint64_t ca = sub ? Ref::submul_1(wa.data(), a.data(), n, m) : Ref::addmul_1(wa.data(), a.data(), n, m);
          ASSERT_EQ(sub ? W::submul_1(ra.data(), a.data(), n, m) : W::addmul_1(ra.data(), a.data(), n, m), ca)
              << "n=" << n << " sub=" << sub;
          ASSERT_EQ(ra, wa) << "n=" << n << " sub=" << sub;
          Words wb = a, rb = a;  // r = a
          const uint64_t cb =
              sub ? Ref::submul_1(wb.data(), wb.data(), n, m) : Ref::addmul_1(wb.data(), wb.data(), n, m);
          ASSERT_EQ(sub ? W::submul_1(rb.data(), rb.data(), n, m) : W::addmul_1(rb.data(), rb.data(), n, m), cb);
          ASSERT_EQ(rb, wb);
        }
      }
    }
  }
}

// The schoolbook products on each path (the BMI2/ADX set runs the IFMA
// kernel from its sizes on where the processor has it): every width of x
// against heights of every residue mod 4 and mod 8 (the BMI2/ADX rows go four
// at a time, the rest one by one), the square shape and tall ones; random,
// all-ones (the largest carries) and structured words.
TYPED_TEST(WordsTest, SchoolbookRows) {
  using W = TypeParam;
  on_each_cpu_path([] {
    Rng rng(4);
    for (int64_t nx = 1; nx <= lumval::kBasecaseRowWords; ++nx) {
      for (int64_t ny : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{4}, int64_t{5}, int64_t{6}, int64_t{7}, int64_t{8},
                         nx, 1 + static_cast<int64_t>(rng() % 140), 289 + nx % 8}) {
        for (int kind : {0, 1, 3}) {
          const Words x = operand(rng, nx, kind), y = operand(rng, ny, kind);
          Words want(static_cast<size_t>(nx + ny)), r(static_cast<size_t>(nx + ny), 0x5A5Aull);
          Ref::mul_basecase(want.data(), x.data(), nx, y.data(), ny);
          W::mul_basecase(r.data(), x.data(), nx, y.data(), ny);
          ASSERT_EQ(r, want) << "nx=" << nx << " ny=" << ny << " kind=" << kind;
        }
      }
    }
  });
}

// The IFMA kernel itself at every shape it takes: each shorter length with
// the longer one equal, one longer, random and the longest, either operand
// first, words random, all ones, zero and structured (all ones make every
// column carry).
TEST(WordsIfma, EveryShape) {
  if (lumval::best_cpu_path() < lumval::CpuPath::avx512_ifma) GTEST_SKIP() << "the processor has no AVX-512 IFMA";
  Rng rng(44);
  for (int64_t s = 1; s <= lumval::kIfmaShortWords; ++s) {
    const int64_t random = s + static_cast<int64_t>(rng() % static_cast<uint64_t>(lumval::kIfmaLongWords - s + 1));
    for (int64_t l : {s, s + 1, random, lumval::kIfmaLongWords}) {
      for (int kind = 0; kind < 4; ++kind) {
        const Words x = operand(rng, s, kind), y = operand(rng, l, kind == 3 ? 0 : kind);
        Words want(static_cast<size_t>(s + l)), r(static_cast<size_t>(s + l), 0x5A5Aull), q = r;
        Ref::mul_basecase(want.data(), x.data(), s, y.data(), l);
        lumval::words::mul_basecase_ifma(r.data(), x.data(), s, y.data(), l);
        lumval::words::mul_basecase_ifma(q.data(), y.data(), l, x.data(), s);
        ASSERT_EQ(r, want) << "s=" << s << " l=" << l << " kind=" << kind;
        ASSERT_EQ(q, want) << "s=" << s << " l=" << l << " kind=" << kind;
      }
    }
  }
}

// Squares against the schoolbook product of two copies, for Ref and the set:
// every length of the base cases.
TYPED_TEST(WordsTest, Squares) {
  using W = TypeParam;
  on_each_cpu_path([] {
    Rng rng(14);
    for (int64_t n = 1; n <= lumval::kBasecaseRowWords; ++n) {
      for (int kind = 0; kind < 4; ++kind) {  // random, all ones, zeros, structured
        const Words x = operand(rng, n, kind);
        const Words y = x;
        Words want(static_cast<size_t>(2 * n)), r(static_cast<size_t>(2 * n), 0x5A5Aull), rr = r;
        Ref::mul_basecase(want.data(), x.data(), n, y.data(), n);
        Ref::sqr_basecase(rr.data(), x.data(), n);
        W::sqr_basecase(r.data(), x.data(), n);
        ASSERT_EQ(rr, want) << "n=" << n << " kind=" << kind;
        ASSERT_EQ(r, want) << "n=" << n << " kind=" << kind;
      }
    }
  });
}

TYPED_TEST(WordsTest, DivisionSteps) {
  using W = TypeParam;
  namespace lw = lumval::words;
  Rng rng(5);
  for (int rep = 0; rep < 20000; ++rep) {
    const uint64_t d = rep < 64 ? (~0ull >> rep) : rep % 3 == 0 ? (rng() | (1ull << 63)) : rng() >> (rng() % 64);
    if (d == 0) continue;
    const uint64_t hi = rng() % d, lo = rep % 5 == 0 ? ~0ull : rng();
    ASSERT_EQ(W::div_qr(hi, lo, d), Ref::div_qr(hi, lo, d)) << std::hex << hi << " " << lo << " " << d;
    const lw::Divisor dw = lw::make_divisor<Ref>(d), dv = lw::make_divisor<W>(d);
    ASSERT_EQ(dv.v, dw.v);
    uint64_t rw, rr;
    const uint64_t u1 = rng() % dv.d;
    ASSERT_EQ(W::div_2by1(u1, lo, dv, rr), Ref::div_2by1(u1, lo, dw, rw));
    ASSERT_EQ(rr, rw);
    lw::Accumulator aw, ar;
    for (int k = 0; k < 5; ++k) {
      const uint64_t x = rep % 7 == 0 ? ~0ull : rng(), y = rep % 7 == 0 ? ~0ull : rng();
      Ref::acc_full(aw, x, y);
      W::acc_full(ar, x, y);
      Ref::acc_high(aw, y, x);
      W::acc_high(ar, y, x);
    }
    ASSERT_EQ(ar.a0, aw.a0);
    ASSERT_EQ(ar.a1, aw.a1);
    ASSERT_EQ(ar.a2, aw.a2);
  }
  // a vector divided by a word, quotient in place
  for (int64_t n : lengths()) {
    if (n == 0) continue;
    const Words a = operand(rng, n, static_cast<int>(n % 4));
    const uint64_t d = n % 3 == 0 ? 10 : rng() >> (n % 64);
    if (d == 0) continue;
    Words qw(a.size()), qr = a;
    const uint64_t rw = lw::divrem_1<Ref>(qw.data(), a.data(), n, lw::make_divisor<Ref>(d));
    ASSERT_EQ(lw::divrem_1<W>(qr.data(), qr.data(), n, lw::make_divisor<W>(d)), rw) << n;
    ASSERT_EQ(qr, qw) << n;
  }
}

// The exact divisions of the Toom interpolations (reference set only), by 3
// and by other factors of 2^64 - 1, and by any odd number, against the
// product they undo; a remainder is reported.
TEST(WordsRef, ExactDivisions) {
  Rng rng(3);
  for (int64_t n : {1, 2, 5, 64, 301}) {
    for (int kind = 0; kind < 3; ++kind) {
      for (uint64_t d : {uint64_t{3}, uint64_t{5}, uint64_t{15}, uint64_t{0xFFFFFFFF}, ~uint64_t{0}, uint64_t{7},
                         uint64_t{63}, uint64_t{22680 / 8}, uint64_t{0x8000000000000001}}) {
        Words q = operand(rng, n, kind == 1 ? 1 : kind == 2 ? 3 : 0);
        Words a(static_cast<size_t>(n)), r(static_cast<size_t>(n));
        q[0] = (q[0] >> 1) / d;  // d q fits in n words
        ASSERT_EQ(Ref::mul_1(a.data(), q.data(), n, d), 0u);
        const auto divide = [d](uint64_t *r, const uint64_t *a, int64_t n) {
          return d == 3                  ? Ref::divexact_by3(r, a, n)
                 : ~uint64_t{0} % d == 0 ? Ref::divexact_by_factor(r, a, n, d)
                                         : Ref::divexact_by_odd(r, a, n, d);
        };
        EXPECT_EQ(divide(r.data(), a.data(), n), 0u) << "n=" << n << " d=" << d;
        EXPECT_EQ(hex(r), hex(q)) << "n=" << n << " d=" << d;
        Words inexact = a;
        inexact.back() ^= 1;  // one away from a multiple of d
        EXPECT_NE(divide(r.data(), inexact.data(), n), 0u) << "n=" << n << " d=" << d;
        EXPECT_EQ(divide(a.data(), a.data(), n), 0u);  // in place
        EXPECT_EQ(hex(a), hex(q)) << "n=" << n << " d=" << d;
        // a two's complement multiple, -d q modulo B^n, gives -q modulo B^n
        if (~uint64_t{0} % d != 0) {
          Words minus(static_cast<size_t>(n), 0), minus_q(static_cast<size_t>(n), 0);
          Ref::sub_n(minus.data(), minus.data(), a.data(), n);  // a is q by now
          Ref::mul_1(minus.data(), minus.data(), n, d);
          Ref::sub_n(minus_q.data(), minus_q.data(), q.data(), n);
          Ref::divexact_by_odd(r.data(), minus.data(), n, d);
          EXPECT_EQ(hex(r), hex(minus_q)) << "n=" << n << " d=" << d;
        }
      }
    }
  }
}

// The fused passes of the Toom evaluations and interpolations (reference set
// only) against the plain chains they replace, in separate storage and in
// place: r = a + (b << s), and the sum and difference in one pass.
TEST(WordsRef, FusedPasses) {
  Rng rng(5);
  for (int64_t n : lengths()) {
    for (int kind = 0; kind < 4; ++kind) {
      const Words a = operand(rng, n, kind), b = operand(rng, n, (kind + 1) % 4);
      for (unsigned s : {1u, 2u, 3u, 63u}) {
        Words shifted(a.size()), want(a.size());
        const uint64_t out = n > 0 ? Ref::lshift(shifted.data(), b.data(), n, s) : 0;
        expect_addlsh<Ref>(a, b, n, s, want, out + Ref::add_n(want.data(), a.data(), shifted.data(), n));
      }
      Words ws(a.size()), wd(a.size());
      const uint64_t cw =
          2 * Ref::add_n(ws.data(), a.data(), b.data(), n) + Ref::sub_n(wd.data(), a.data(), b.data(), n);
      expect_sum_diff<Ref>(a, b, n, ws, wd, cw);
    }
  }
}

}  // namespace
