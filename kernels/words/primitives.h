// The word-vector primitives that every kernel and conversion computes with.
// Internal to the library.
//
// A word vector is stored MOST significant word first (word 0 at the lowest
// address), like the mantissa of a number and a fixed-point array; carries,
// borrows and the words of a quotient run from the last word toward word 0.
// n is a word count; n = 0 touches nothing, except where a primitive asks for
// n >= 1. A result may be the same storage as an operand, or overlap it where
// the primitive says so; it must not overlap an operand otherwise.
//
// Each primitive is written once for each instruction set that makes it
// faster, in three sets of static functions:
//   Ref   plain C++, unsigned __int128 at most: the reference, and the code of
//         every primitive that has nothing faster;
//   X86   what every x86-64 processor has: adc/sbb chains, the hardware
//         division, add/adc accumulators;
//   Bmi2  BMI2 and ADX: mulx, adcx, adox, shrx, shlx.
// Each set inherits the one before it and replaces the primitives it does
// faster. The kernels are templates on a set; with_words (cpu.h) chooses the
// set of the processor, the one decision of the library about the CPU. The
// composites at the end (divisors, division of a vector by a word, the fixed
// high-half kernels) are templates on the set as well.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <utility>

#include "kernels/products/thresholds.h"
#include "kernels/settings/limits.h"
#include "kernels/words/scalar.h"

#define LUMVAL_ALWAYS_INLINE __attribute__((always_inline)) inline

namespace lumval::detail {
// The word set the kernels run on (cpu.h): 0 until the processor was asked.
extern int cpu_path_now;
}  // namespace lumval::detail

namespace lumval::words {

// Whether the kernels run on the BMI2/ADX set with the IFMA schoolbook
// product (cpu.h's CpuPath::avx512_ifma).
inline constexpr int kIfmaPath = 4;
inline bool ifma_path() { return __atomic_load_n(&detail::cpu_path_now, __ATOMIC_RELAXED) == kIfmaPath; }

// A one-word divisor with its reciprocal (Möller and Granlund, "Improved
// division by invariant integers"): d shifted left until its top bit is set,
// v = floor((2^128 - 1) / d) - 2^64 for that d, and the shift. The dividend
// words are shifted by the same amount on the fly, which leaves the quotient
// unchanged and scales the remainder by 2^shift.
struct Divisor {
  u64 d;
  u64 v;
  unsigned shift;  // 0..63
};

// A normalised two-word divisor (d1's top bit set) with
// v = floor((2^192 - 1) / (d1 * 2^64 + d0)) - 2^64.
struct PairDivisor {
  u64 d1, d0, v;
};

// Three words summing column products: a0 the lowest.
struct Accumulator {
  u64 a0 = 0, a1 = 0, a2 = 0;
};

// The word loop that follows, unrolled in full where its count n is known
// when the code is compiled (the fixed-size kernels) and left rolled
// elsewhere.
// clang-format off
#define LUMVAL_WORD_LOOP(n, ...)   \
  if (__builtin_constant_p(n)) {   \
    _Pragma("GCC unroll 16")       \
    __VA_ARGS__                    \
  } else {                         \
    __VA_ARGS__                    \
  }
// clang-format on

// r[0 .. n-1] = a[0 .. n-1], one word at a time from word 0 (r may be a or
// lie below it), and r[0 .. n-1] = w. The kernels copy and fill short runs,
// where std::copy and std::fill would cost a library call, or block moves
// that stall on words stored just before.
LUMVAL_ALWAYS_INLINE void copy(u64 *r, const u64 *a, i64 n) {
  LUMVAL_WORD_LOOP(n, for (i64 i = 0; i < n; ++i) r[i] = a[i];)
}
LUMVAL_ALWAYS_INLINE void fill(u64 *r, i64 n, u64 w) { LUMVAL_WORD_LOOP(n, for (i64 i = 0; i < n; ++i) r[i] = w;) }

// Bits of the word below `lo` that enter a word shifted left by s (0..63):
// (hi << s) | (lo >> (64 - s)), with s = 0 giving hi.
constexpr u64 shift_in(u64 hi, u64 lo, unsigned s) { return (hi << s) | ((lo >> 1) >> (63 - s)); }

// The sum of the products x[i] * x[j] with i < j for the set W: r[0 .. 2n-1],
// row by row of W::addmul_1 (row i lands on words 2i+1 .. i+n).
template <class W>
void sqr_triangle(u64 *r, const u64 *x, i64 n) {
  r[2 * n - 1] = 0;
  if (n == 1) {
    r[0] = 0;
    return;
  }
  // row n-2 writes words 2n-3 .. 2n-2; row i adds into words 2i+2 .. i+n and
  // sets word 2i+1, which no later row has touched
  r[2 * n - 2] = mul_wide(x[n - 2], x[n - 1], r[2 * n - 3]);
  for (i64 i = n - 3; i >= 0; --i) {
    r[2 * i + 2] = 0;
    r[2 * i + 1] = W::addmul_1(r + 2 * i + 2, x + i + 1, n - 1 - i, x[i]);
  }
  r[0] = 0;
}

// The square for the set W: r[0 .. 2n-1] = x * x, the pairs i < j once by
// rows, then doubled with the squares added by W::addlsh1_diag.
template <class W>
void sqr_rows(u64 *r, const u64 *x, i64 n) {
  sqr_triangle<W>(r, x, n);
  W::addlsh1_diag(r, x, n);
}

// ---- the reference set ------------------------------------------------------

struct Ref {
  // r = a + b; returns the carry out of word 0. r may be a, or lie at or
  // above b (r = b + w words, w >= 0).
  static u64 add_n(u64 *r, const u64 *a, const u64 *b, i64 n) { return add_nc(r, a, b, n, 0); }

  // r = a + b + cin (cin 0 or 1); returns the carry out of word 0. Storage
  // as add_n.
  static u64 add_nc(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin) {
    u64 c = cin;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 s = static_cast<u128>(a[i]) + b[i] + c;
      r[i] = static_cast<u64>(s);
      c = static_cast<u64>(s >> 64);
    }
    return c;
  }

  // r = a - b; returns the borrow out of word 0. Storage as add_n.
  static u64 sub_n(u64 *r, const u64 *a, const u64 *b, i64 n) { return sub_nc(r, a, b, n, 0); }

  // r = a - b - bin (bin 0 or 1); returns the borrow out of word 0. Storage
  // as add_n.
  static u64 sub_nc(u64 *r, const u64 *a, const u64 *b, i64 n, u64 bin) {
    u64 c = bin;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 s = static_cast<u128>(a[i]) - b[i] - c;
      r[i] = static_cast<u64>(s);
      c = static_cast<u64>(s >> 64) & 1u;
    }
    return c;
  }

  // r = a + w, w added at the last word; returns the carry out of word 0.
  // The words above the carry are copied when r is not a.
  static u64 add_1(u64 *r, const u64 *a, i64 n, u64 w) {
    if (n <= 0) return w;
    i64 i = n - 1;
    const u64 s = a[i] + w;
    r[i] = s;
    if (s < w) {
      for (;;) {
        if (--i < 0) return 1;
        if ((r[i] = a[i] + 1) != 0) break;
      }
    }
    if (r != a) copy(r, a, i);
    return 0;
  }

  // r = a - w, w subtracted at the last word; returns the borrow out of
  // word 0. The words above the borrow are copied when r is not a.
  static u64 sub_1(u64 *r, const u64 *a, i64 n, u64 w) {
    if (n <= 0) return w;
    i64 i = n - 1;
    const u64 x = a[i];
    r[i] = x - w;
    if (x < w) {
      for (;;) {
        if (--i < 0) return 1;
        const u64 y = a[i];
        r[i] = y - 1;
        if (y != 0) break;
      }
    }
    if (r != a) copy(r, a, i);
    return 0;
  }

  // r = a * m; returns the word carried out of word 0 (below m). r may be a.
  static u64 mul_1(u64 *r, const u64 *a, i64 n, u64 m) {
    u64 c = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 p = static_cast<u128>(a[i]) * m + c;
      r[i] = static_cast<u64>(p);
      c = static_cast<u64>(p >> 64);
    }
    return c;
  }

  // r += a * m; returns the word carried out of word 0. r may be a.
  static u64 addmul_1(u64 *r, const u64 *a, i64 n, u64 m) {
    u64 c = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 t = static_cast<u128>(a[i]) * m + r[i] + c;  // below 2^128
      r[i] = static_cast<u64>(t);
      c = static_cast<u64>(t >> 64);
    }
    return c;
  }

  // r -= a * m; returns the word borrowed out of word 0. r may be a.
  static u64 submul_1(u64 *r, const u64 *a, i64 n, u64 m) {
    u64 c = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 p = static_cast<u128>(a[i]) * m + c;
      const u64 lo = static_cast<u64>(p), x = r[i];
      c = static_cast<u64>(p >> 64) + (x < lo ? 1 : 0);
      r[i] = x - lo;
    }
    return c;
  }

  // r = a / 3 for an a that 3 divides exactly; returns 0 when 3 divided a
  // (else a nonzero word). r may be a.
  static u64 divexact_by3(u64 *r, const u64 *a, i64 n) { return divexact_by_factor(r, a, n, 3); }

  // r = a shifted left by s bits (1 <= s <= 63), the top s bits of `in` (the
  // word below a) entering at the bottom; returns the s bits leaving word 0,
  // in the low bits of the word. n >= 1; r may be a or lie below it.
  static u64 lshift(u64 *r, const u64 *a, i64 n, unsigned s, u64 in = 0) {
    const unsigned ls = 64 - s;
    const u64 out = a[0] >> ls;
    LUMVAL_WORD_LOOP(n, for (i64 i = 0; i < n - 1; ++i) r[i] = (a[i] << s) | (a[i + 1] >> ls);)
    r[n - 1] = (a[n - 1] << s) | (in >> ls);
    return out;
  }

  // r = a shifted right by s bits (1 <= s <= 63), the low s bits of `in`
  // (the word above a) entering at the top; returns the s bits leaving the
  // last word, in the high bits of the word. n >= 1; r may be a or lie above
  // it.
  static u64 rshift(u64 *r, const u64 *a, i64 n, unsigned s, u64 in = 0) {
    const unsigned ls = 64 - s;
    const u64 out = a[n - 1] << ls;
    LUMVAL_WORD_LOOP(n, for (i64 i = n - 1; i >= 1; --i) r[i] = (a[i] >> s) | (a[i - 1] << ls);)
    r[0] = (a[0] >> s) | (in << ls);
    return out;
  }

  // -1, 0 or 1 as a < b, a = b, a > b.
  static int cmp(const u64 *a, const u64 *b, i64 n) {
    for (i64 i = 0; i < n; ++i) {
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
  }

  // r = a + b + c; returns the carry out of word 0, 0, 1 or 2. r may be a.
  static u64 add_add_n(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n) {
    u64 cy = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 s = static_cast<u128>(a[i]) + b[i] + c[i] + cy;
      r[i] = static_cast<u64>(s);
      cy = static_cast<u64>(s >> 64);
    }
    return cy;
  }

  // r = a + b - c; returns the carry out of word 0, -1, 0 or 1, as a 64-bit
  // two's complement word. r may be a.
  static u64 add_sub_n(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n) {
    u64 cy = 0, br = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 s = static_cast<u128>(a[i]) + b[i] + cy;
      const u128 d = static_cast<u128>(static_cast<u64>(s)) - c[i] - br;
      r[i] = static_cast<u64>(d);
      cy = static_cast<u64>(s >> 64);
      br = static_cast<u64>(d >> 64) & 1u;
    }
    return cy - br;
  }

  // r = a + (b shifted right by s bits, 1 <= s <= 63, the word above it
  // b[-1] supplying the bits that enter word 0) + cin: word i adds
  // (b[i] >> s) | (b[i-1] << (64 - s)). Returns the carry out of word 0.
  // b[-1] is read. r may be a, or lie at or above b.
  static u64 add_rsh_n(u64 *r, const u64 *a, const u64 *b, i64 n, unsigned s, u64 cin) {
    const unsigned ls = 64 - s;
    u64 c = cin;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 t = static_cast<u128>(a[i]) + ((b[i] >> s) | (b[i - 1] << ls)) + c;
      r[i] = static_cast<u64>(t);
      c = static_cast<u64>(t >> 64);
    }
    return c;
  }

  // r = a - (b shifted as in add_rsh_n) - bin; returns the borrow out of
  // word 0. Storage as add_rsh_n.
  static u64 sub_rsh_n(u64 *r, const u64 *a, const u64 *b, i64 n, unsigned s, u64 bin) {
    const unsigned ls = 64 - s;
    u64 c = bin;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 t = static_cast<u128>(a[i]) - ((b[i] >> s) | (b[i - 1] << ls)) - c;
      r[i] = static_cast<u64>(t);
      c = static_cast<u64>(t >> 64) & 1u;
    }
    return c;
  }

  // r[0 .. nx+ny-1] = x * y, one row per word of y;
  // 1 <= nx <= kBasecaseRowWords, ny >= 1; r overlaps neither operand.
  static void mul_basecase(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny) {
    r[ny - 1] = mul_1(r + ny, x, nx, y[ny - 1]);
    for (i64 j = ny - 2; j >= 0; --j) r[j] = addmul_1(r + j + 1, x, nx, y[j]);
  }

  // r[0 .. 2n-1] = x[0 .. n-1] squared, 1 <= n <= kBasecaseRowWords; r does
  // not overlap x. The products x[i] * x[j] with i < j once (sqr_rows), then
  // doubled with the squares x[i]^2 added in one pass (addlsh1_diag): the
  // same words as mul_basecase(r, x, n, x, n) in about half the word
  // products.
  static void sqr_basecase(u64 *r, const u64 *x, i64 n) { sqr_rows<Ref>(r, x, n); }

  // r[0 .. 2n-1] = 2 r + the squares of x[0 .. n-1] on the diagonal (x[i]^2
  // at words 2i, 2i+1); 2 r plus the squares must fit in 2n words.
  static void addlsh1_diag(u64 *r, const u64 *x, i64 n) {
    u64 c = 0, below = 0;  // the carry word, the bit leaving the word below
    for (i64 i = n - 1; i >= 0; --i) {
      u64 hi;
      const u64 lo = mul_wide(x[i], x[i], hi);
      const u64 w1 = r[2 * i + 1], w0 = r[2 * i];
      const u128 s1 = static_cast<u128>((w1 << 1) | below) + lo + c;
      r[2 * i + 1] = static_cast<u64>(s1);
      const u128 s0 = static_cast<u128>((w0 << 1) | (w1 >> 63)) + hi + static_cast<u64>(s1 >> 64);
      r[2 * i] = static_cast<u64>(s0);
      c = static_cast<u64>(s0 >> 64);
      below = w0 >> 63;
    }
  }

  // floor((hi:lo) / d) for hi < d: two steps of two 32-bit digits by the
  // normalised divisor's top half, each estimate corrected (at most twice);
  // no 128-bit division, which would need a runtime library.
  static u64 div_qr(u64 hi, u64 lo, u64 d) {
    constexpr u64 kB = u64{1} << 32;
    const unsigned s = static_cast<unsigned>(clz(d));
    d <<= s;
    const u64 d1 = d >> 32, d0 = d & (kB - 1);
    const u64 u32 = shl_pair(hi, lo, s);
    const u64 u10 = lo << s;
    const u64 u1 = u10 >> 32, u0 = u10 & (kB - 1);
    // one 32-bit quotient digit of (top:next) / d, with top < d
    const auto digit = [&](u64 top, u64 next) {
      u64 q = top / d1, rem = top - q * d1;
      while (q >= kB || q * d0 > ((rem << 32) | next)) {
        --q;
        rem += d1;
        if (rem >= kB) break;
      }
      return q;
    };
    const u64 q1 = digit(u32, u1);
    const u64 u21 = (u32 << 32) + u1 - q1 * d;
    const u64 q0 = digit(u21, u0);
    return (q1 << 32) | q0;
  }

  // (u1:u0) / dv.d for u1 < dv.d, by the reciprocal: returns the quotient
  // word, r receives the remainder.
  static u64 div_2by1(u64 u1, u64 u0, const Divisor &dv, u64 &r) {
    const u128 t = static_cast<u128>(dv.v) * u1 + ((static_cast<u128>(u1) << 64) | u0);
    u64 q = static_cast<u64>(t >> 64) + 1;
    const u64 q0 = static_cast<u64>(t);
    u64 rem = u0 - q * dv.d;
    if (rem > q0) {  // q one too high
      --q;
      rem += dv.d;
    }
    if (rem >= dv.d) {  // rarely, one too low
      ++q;
      rem -= dv.d;
    }
    r = rem;
    return q;
  }

  // acc += x * y (the low word on a0, the high word on a1, the carry on a2).
  static void acc_full(Accumulator &acc, u64 x, u64 y) {
    const u128 p = static_cast<u128>(x) * y;
    const u128 s = ((static_cast<u128>(acc.a1) << 64) | acc.a0) + p;
    acc.a2 += s < p ? 1u : 0u;
    acc.a0 = static_cast<u64>(s);
    acc.a1 = static_cast<u64>(s >> 64);
  }

  // acc += the high word of x * y, on a1.
  static void acc_high(Accumulator &acc, u64 x, u64 y) {
    const u64 hi = static_cast<u64>((static_cast<u128>(x) * y) >> 64);
    acc.a1 += hi;
    acc.a2 += acc.a1 < hi ? 1u : 0u;
  }

  // r = a + (b shifted left by s bits, 1 <= s <= 63); returns the word
  // leaving word 0: the s bits shifted out of b plus the carry. r may be a
  // or b.
  static u64 addlsh_n(u64 *r, const u64 *a, const u64 *b, i64 n, unsigned s) {
    const unsigned ls = 64 - s;
    u64 c = 0, below = 0;  // the carry, the word of b below word i
    for (i64 i = n - 1; i >= 0; --i) {
      const u64 w = b[i];
      const u128 t = static_cast<u128>(a[i]) + ((w << s) | (below >> ls)) + c;
      r[i] = static_cast<u64>(t);
      c = static_cast<u64>(t >> 64);
      below = w;
    }
    return n > 0 ? (below >> ls) + c : 0;
  }

  // (a + b, a - b) into (sum, diff) in one pass; returns the carry out of
  // the sum times 2 plus the borrow out of the difference. sum and diff may
  // each be a or b, not each other.
  static u64 sum_diff_n(u64 *sum, u64 *diff, const u64 *a, const u64 *b, i64 n) {
    u64 c = 0, br = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u64 x = a[i], y = b[i];
      const u128 t = static_cast<u128>(x) + y + c;
      const u128 d = static_cast<u128>(x) - y - br;
      sum[i] = static_cast<u64>(t);
      diff[i] = static_cast<u64>(d);
      c = static_cast<u64>(t >> 64);
      br = static_cast<u64>(d >> 64) & 1u;
    }
    return 2 * c + br;
  }

  // r = a / d for a d > 1 that divides both a and 2^64 - 1 (3, 5, 15, 17,
  // ...), from the last word up: with m = (2^64 - 1) / d, a / d = -a m (1 +
  // B + B^2 + ...) in the B-adic integers, so each quotient word is a running
  // difference of the words of a * m, and the products stay off the chain of
  // borrows. Returns 0 when d divided a (else a nonzero word). r may be a.
  static u64 divexact_by_factor(u64 *r, const u64 *a, i64 n, u64 d) {
    const u64 m = kAllOnes / d;
    u64 h = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u128 p = static_cast<u128>(a[i]) * m;
      const u64 p0 = static_cast<u64>(p), p1 = static_cast<u64>(p >> 64);
      const u64 borrow = h < p0 ? 1u : 0u;
      h -= p0;
      r[i] = h;
      h = h - p1 - borrow;
    }
    return h;
  }

  // r = a / d for any odd d, from the last word up with the inverse of d
  // modulo 2^64: each quotient word is the running remainder times the
  // inverse, and the high word of its product with d is borrowed onward.
  // Returns 0 when d divided a (else a nonzero word). r may be a. Where a
  // only stands for a value modulo B^n (a two's complement one), r is that
  // value divided by d, modulo B^n.
  static u64 divexact_by_odd(u64 *r, const u64 *a, i64 n, u64 d) {
    u64 inv = (3 * d) ^ 2;  // right in 5 bits; each step doubles them
    for (int i = 0; i < 4; ++i) inv *= 2 - d * inv;
    u64 c = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      const u64 x = a[i], borrow = x < c ? 1u : 0u, q = (x - c) * inv;
      r[i] = q;
      c = static_cast<u64>((static_cast<u128>(q) * d) >> 64) + borrow;
    }
    return c;
  }
};

// The assembly blocks below are laid out by hand.
// clang-format off
// ---- x86-64 ------------------------------------------------------------------

// One adc (sbb) chain, four words per turn. `start` sets the carry flag
// without touching the zero flag of the word count (and clears it; bt takes
// a carry in); dec, lea and jrcxz leave the carry flag alone. The words of a
// and b of a turn are all read before its words of r are written, so r may
// be a or lie at or above b.
#define LUMVAL_CARRY_CHAIN(op, start, ...)                                                              \
  u64 i = static_cast<u64>(n), blocks = i >> 2, rest = i, t0, t1, t2, t3;                               \
  unsigned char out;                                                                                    \
  __asm__ volatile(                                                                                     \
      "and   $3, %[rest]\n\t" start                                                                      \
      "jz    2f\n"                                                                                      \
      "1:\n\t"                                                                                          \
      "lea   -1(%[i]), %[i]\n\t"                                                                        \
      "mov   (%[a],%[i],8), %[t0]\n\t" op "   (%[b],%[i],8), %[t0]\n\t"                                 \
      "mov   %[t0], (%[r],%[i],8)\n\t"                                                                  \
      "dec   %[rest]\n\t"                                                                               \
      "jnz   1b\n"                                                                                      \
      "2:\n\t"                                                                                          \
      "jrcxz 4f\n"                                                                                      \
      "3:\n\t"                                                                                          \
      "lea   -4(%[i]), %[i]\n\t"                                                                        \
      "mov   24(%[a],%[i],8), %[t0]\n\t"                                                                \
      "mov   16(%[a],%[i],8), %[t1]\n\t"                                                                \
      "mov   8(%[a],%[i],8), %[t2]\n\t"                                                                 \
      "mov   (%[a],%[i],8), %[t3]\n\t" op "   24(%[b],%[i],8), %[t0]\n\t" op                           \
      "   16(%[b],%[i],8), %[t1]\n\t" op "   8(%[b],%[i],8), %[t2]\n\t" op "   (%[b],%[i],8), %[t3]\n\t" \
      "mov   %[t0], 24(%[r],%[i],8)\n\t"                                                                \
      "mov   %[t1], 16(%[r],%[i],8)\n\t"                                                                \
      "mov   %[t2], 8(%[r],%[i],8)\n\t"                                                                 \
      "mov   %[t3], (%[r],%[i],8)\n\t"                                                                  \
      "dec   %[blocks]\n\t"                                                                             \
      "jnz   3b\n"                                                                                      \
      "4:\n\t"                                                                                          \
      "setc  %[out]"                                                                                    \
      : [i] "+r"(i), [blocks] "+c"(blocks), [rest] "+r"(rest), [t0] "=&r"(t0), [t1] "=&r"(t1),          \
        [t2] "=&r"(t2), [t3] "=&r"(t3), [out] "=&q"(out)                                                \
      : [a] "r"(a), [b] "r"(b), [r] "r"(r)__VA_OPT__(, ) __VA_ARGS__                                    \
      : "cc", "memory");                                                                                \
  return out;

struct X86 : Ref {
  static u64 add_n(u64 *r, const u64 *a, const u64 *b, i64 n) { LUMVAL_CARRY_CHAIN("adc", "") }
  static u64 add_nc(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin) {
    LUMVAL_CARRY_CHAIN("adc", "bt    $0, %[cin]\n\t", [cin] "r"(cin))
  }
  static u64 sub_n(u64 *r, const u64 *a, const u64 *b, i64 n) { LUMVAL_CARRY_CHAIN("sbb", "") }
  static u64 sub_nc(u64 *r, const u64 *a, const u64 *b, i64 n, u64 bin) {
    LUMVAL_CARRY_CHAIN("sbb", "bt    $0, %[cin]\n\t", [cin] "r"(bin))
  }

  // Two carry chains through the carry flag, word by word.
  static u64 add_add_n(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n) {
    unsigned char c1 = 0, c2 = 0;
    LUMVAL_WORD_LOOP(n, for (i64 i = n - 1; i >= 0; --i) {
      unsigned long long t, s;
      c1 = _addcarry_u64(c1, a[i], b[i], &t);
      c2 = _addcarry_u64(c2, t, c[i], &s);
      r[i] = s;
    })
    return static_cast<u64>(c1) + c2;
  }

  // One carry chain through the doubled words and the squares.
  static void addlsh1_diag(u64 *r, const u64 *x, i64 n) {
    unsigned char c = 0;
    u64 below = 0;
    for (i64 i = n - 1; i >= 0; --i) {
      u64 hi;
      const u64 lo = mul_wide(x[i], x[i], hi);
      const u64 w1 = r[2 * i + 1], w0 = r[2 * i];
      unsigned long long s1, s0;
      c = _addcarry_u64(c, (w1 << 1) | below, lo, &s1);
      c = _addcarry_u64(c, (w0 << 1) | (w1 >> 63), hi, &s0);
      r[2 * i + 1] = s1;
      r[2 * i] = s0;
      below = w0 >> 63;
    }
  }
  static void sqr_basecase(u64 *r, const u64 *x, i64 n) { sqr_rows<X86>(r, x, n); }

  static u64 div_qr(u64 hi, u64 lo, u64 d) {
    u64 q, rem;
    __asm__("divq %[d]" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), [d] "r"(d) : "cc");
    (void)rem;
    return q;
  }

  // The reciprocal step written out so that the remainder chain stays in
  // registers: multiply, add, multiply, subtract, compare, move.
  static u64 div_2by1(u64 u1, u64 u0, const Divisor &dv, u64 &r) {
    u64 q, q0, t, rem;
    __asm__(
        "lea   1(%[u1]), %[t]\n\t"
        "mov   %[u1], %%rax\n\t"
        "mul   %[v]\n\t"          // v * u1
        "add   %[u0], %%rax\n\t"  // + (u1 + 1 : u0): q0 in rax,
        "adc   %[t], %%rdx\n\t"   //   the estimate q in rdx
        "mov   %%rdx, %[t]\n\t"
        "imul  %[d], %[t]\n\t"
        "mov   %[u0], %[rem]\n\t"
        "sub   %[t], %[rem]\n\t"  // rem = u0 - q * d (mod 2^64)
        "lea   (%[rem],%[d]), %[t]\n\t"
        "cmp   %[rem], %%rax\n\t"  // rem > q0: q one too high
        "cmovb %[t], %[rem]\n\t"
        "sbb   $0, %%rdx\n\t"
        "cmp   %[d], %[rem]\n\t"
        "jb    1f\n\t"
        "sub   %[d], %[rem]\n\t"
        "add   $1, %%rdx\n"
        "1:"
        : "=&d"(q), "=&a"(q0), [t] "=&r"(t), [rem] "=&r"(rem)
        : [u1] "r"(u1), [u0] "r"(u0), [v] "r"(dv.v), [d] "r"(dv.d)
        : "cc");
    (void)q0;
    r = rem;
    return q;
  }

  static void acc_full(Accumulator &acc, u64 x, u64 y) {
    const u128 p = static_cast<u128>(x) * y;
    __asm__("add %[lo], %[a0]\n\tadc %[hi], %[a1]\n\tadc $0, %[a2]"
            : [a0] "+r"(acc.a0), [a1] "+r"(acc.a1), [a2] "+r"(acc.a2)
            : [lo] "r"(static_cast<u64>(p)), [hi] "r"(static_cast<u64>(p >> 64))
            : "cc");
  }

  static void acc_high(Accumulator &acc, u64 x, u64 y) {
    const u64 hi = static_cast<u64>((static_cast<u128>(x) * y) >> 64);
    __asm__("add %[hi], %[a1]\n\tadc $0, %[a2]" : [a1] "+r"(acc.a1), [a2] "+r"(acc.a2) : [hi] "r"(hi) : "cc");
  }
};

#undef LUMVAL_CARRY_CHAIN

// ---- BMI2 and ADX --------------------------------------------------------------

// Out of line (primitives.cpp): r = a + b + c and r = a + b - c over two carry
// chains (adox for b, adcx for c); the schoolbook rows of mul_basecase;
// r += a * m (n >= 1; Bmi2::addmul_1); the rows and diagonal of sqr_basecase.
u64 add_add_n_bmi2(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n);
u64 add_sub_n_bmi2(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n);
void mul_basecase_bmi2(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny);
// The same product on AVX-512 IFMA (ifma.cpp), for operands of at most
// kIfmaShortWords and kIfmaLongWords words, on processors that have it.
void mul_basecase_ifma(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny);
u64 addmul_1_bmi2(u64 *r, const u64 *a, i64 n, u64 m);
void sqr_basecase_bmi2(u64 *r, const u64 *x, i64 n);
// The Toom passes over two carry chains (n >= 1); storage as in Ref.
u64 sum_diff_n_bmi2(u64 *sum, u64 *diff, const u64 *a, const u64 *b, i64 n);
u64 divexact_by_factor_bmi2(u64 *r, const u64 *a, i64 n, u64 d);
// r -= a * m (n >= 1; Bmi2::submul_1), in the slots of addmul_1_bmi2.
u64 submul_1_bmi2(u64 *r, const u64 *a, i64 n, u64 m);

struct Bmi2 : X86 {
  // mulx leaves the flags alone, so the adc chain runs through the products;
  // four words per turn. a[i] is read before r[i] is written.
  static u64 mul_1(u64 *r, const u64 *a, i64 n, u64 m) {
    u64 i = static_cast<u64>(n), blocks = i >> 2, rest = i, h = 0, l0, h0, l1;
    __asm__ volatile(
        "and   $3, %[rest]\n\t"  // also clears the carry flag
        "jz    2f\n"
        "1:\n\t"
        "lea   -1(%[i]), %[i]\n\t"
        "mov   (%[a],%[i],8), %%rdx\n\t"
        "mulx  %[m], %[l0], %[h0]\n\t"
        "adc   %[h], %[l0]\n\t"
        "mov   %[l0], (%[r],%[i],8)\n\t"
        "mov   %[h0], %[h]\n\t"
        "dec   %[rest]\n\t"
        "jnz   1b\n"
        "2:\n\t"
        "jrcxz 4f\n"
        "3:\n\t"
        "lea   -4(%[i]), %[i]\n\t"
        "mov   24(%[a],%[i],8), %%rdx\n\t"
        "mulx  %[m], %[l0], %[h0]\n\t"
        "adc   %[h], %[l0]\n\t"
        "mov   %[l0], 24(%[r],%[i],8)\n\t"
        "mov   16(%[a],%[i],8), %%rdx\n\t"
        "mulx  %[m], %[l1], %[h]\n\t"
        "adc   %[h0], %[l1]\n\t"
        "mov   %[l1], 16(%[r],%[i],8)\n\t"
        "mov   8(%[a],%[i],8), %%rdx\n\t"
        "mulx  %[m], %[l0], %[h0]\n\t"
        "adc   %[h], %[l0]\n\t"
        "mov   %[l0], 8(%[r],%[i],8)\n\t"
        "mov   (%[a],%[i],8), %%rdx\n\t"
        "mulx  %[m], %[l1], %[h]\n\t"
        "adc   %[h0], %[l1]\n\t"
        "mov   %[l1], (%[r],%[i],8)\n\t"
        "dec   %[blocks]\n\t"
        "jnz   3b\n"
        "4:\n\t"
        "adc   $0, %[h]"
        : [i] "+r"(i), [blocks] "+c"(blocks), [rest] "+r"(rest), [h] "+r"(h), [l0] "=&r"(l0), [h0] "=&r"(h0),
          [l1] "=&r"(l1)
        : [a] "r"(a), [r] "r"(r), [m] "r"(m)
        : "rdx", "cc", "memory");
    return h;
  }

  // A row of 32-word slots entered by a computed jump (primitives.cpp): one loop
  // branch per 32 words. Short vectors take the plain loop.
  static u64 addmul_1(u64 *r, const u64 *a, i64 n, u64 m) {
    if (n < 4) return Ref::addmul_1(r, a, n, m);
    return addmul_1_bmi2(r, a, n, m);
  }

  // The fixed-size kernels, whose n is known when they are compiled, keep the
  // unrolled chains; any other n, however short, takes the two-chain pass.
  LUMVAL_ALWAYS_INLINE static u64 add_add_n(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n) {
    if (__builtin_constant_p(n) && n <= kFixedKernelWords) return X86::add_add_n(r, a, b, c, n);
    if (n < 1) return 0;
    return add_add_n_bmi2(r, a, b, c, n);
  }
  static u64 add_sub_n(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n) {
    if (n < 1) return 0;
    return add_sub_n_bmi2(r, a, b, c, n);
  }

  // One word of b shifted, into t: right, (b[i] >> s) | (b[i-1] << (64 -
  // s)) with b[i] in `lo` and b[i-1] loaded into `hi`; left, (b[i] << s) |
  // (b[i+1] >> (64 - s)) with b[i+1] in `lo` and b[i] loaded into `hi`. The
  // two parts share no bit, so lea joins them without touching the carry.
  // `at` is the byte offset of word i.
#define LUMVAL_SHR(lo, hi, at)                  \
  "mov   " at "-8(%[b],%[i],8), %[" hi "]\n\t" \
  "shrx  %[s], %[" lo "], %[t]\n\t"             \
  "shlx  %[ls], %[" hi "], %[u]\n\t"            \
  "lea   (%[t],%[u]), %[t]\n\t"
#define LUMVAL_SHL(lo, hi, at)                \
  "mov   " at "(%[b],%[i],8), %[" hi "]\n\t" \
  "shlx  %[s], %[" hi "], %[t]\n\t"           \
  "shrx  %[ls], %[" lo "], %[u]\n\t"          \
  "lea   (%[t],%[u]), %[t]\n\t"
#define LUMVAL_SHR_ADC(lo, hi, at) \
  LUMVAL_SHR(lo, hi, at) "adc   " at "(%[a],%[i],8), %[t]\n\tmov   %[t], " at "(%[r],%[i],8)\n\t"
#define LUMVAL_SHL_ADC(lo, hi, at) \
  LUMVAL_SHL(lo, hi, at) "adc   " at "(%[a],%[i],8), %[t]\n\tmov   %[t], " at "(%[r],%[i],8)\n\t"
#define LUMVAL_SHR_SBB(lo, hi, at) \
  LUMVAL_SHR(lo, hi, at) "mov   " at "(%[a],%[i],8), %[u]\n\tsbb   %[t], %[u]\n\tmov   %[u], " at "(%[r],%[i],8)\n\t"
  // One adc (sbb) chain through the shifted words of b, four words per turn;
  // `first` is the word held before the last word's (b[n-1] for a right
  // shift, 0 for a left one), and `result` what is returned, from the carry
  // out in `out` and the word last held in `lo` (b[0] for a left shift).
#define LUMVAL_SHIFTED_CHAIN(op, first, result)                                                         \
  u64 i = static_cast<u64>(n), blocks = i >> 2, rest = i, lo = first, hi, t, u;                             \
  const u64 s64 = s, ls64 = 64 - s;                                                                          \
  unsigned char out;                                                                                         \
  __asm__ volatile(                                                                                          \
      "and   $3, %[rest]\n\t"                                                                                \
      "bt    $0, %[cin]\n\t"                                                                                 \
      "jz    2f\n"                                                                                           \
      "1:\n\t"                                                                                               \
      "lea   -1(%[i]), %[i]\n\t" op("lo", "hi", "") "mov   %[hi], %[lo]\n\t"                                  \
      "dec   %[rest]\n\t"                                                                                    \
      "jnz   1b\n"                                                                                           \
      "2:\n\t" /* jrcxz reaches 127 bytes only: a jump pair around the long body */                        \
      "jrcxz 5f\n\t"                                                                                         \
      "jmp   3f\n"                                                                                           \
      "5:\n\t"                                                                                               \
      "jmp   4f\n"                                                                                           \
      "3:\n\t"                                                                                               \
      "lea   -4(%[i]), %[i]\n\t" op("lo", "hi", "24") op("hi", "lo", "16") op("lo", "hi", "8")                \
          op("hi", "lo", "")                                                                                 \
      "dec   %[blocks]\n\t"                                                                                  \
      "jnz   3b\n"                                                                                           \
      "4:\n\t"                                                                                               \
      "setc  %[out]"                                                                                         \
      : [i] "+r"(i), [blocks] "+c"(blocks), [rest] "+r"(rest), [lo] "+r"(lo), [hi] "=&r"(hi), [t] "=&r"(t), \
        [u] "=&r"(u), [out] "=&q"(out)                                                                       \
      : [a] "r"(a), [b] "r"(b), [r] "r"(r), [cin] "r"(cin), [s] "r"(s64), [ls] "r"(ls64)                     \
      : "cc", "memory");                                                                                     \
  return result;

  static u64 add_rsh_n(u64 *r, const u64 *a, const u64 *b, i64 n, unsigned s, u64 cin) {
    if (n <= 0) return cin;
    LUMVAL_SHIFTED_CHAIN(LUMVAL_SHR_ADC, b[n - 1], out)
  }
  static u64 sub_rsh_n(u64 *r, const u64 *a, const u64 *b, i64 n, unsigned s, u64 bin) {
    if (n <= 0) return bin;
    const u64 cin = bin;
    LUMVAL_SHIFTED_CHAIN(LUMVAL_SHR_SBB, b[n - 1], out)
  }
  // r = a + (b << s): the word of b below word i is held, word i is read
  // before r[i] is written, so r may be a or b.
  static u64 addlsh_n(u64 *r, const u64 *a, const u64 *b, i64 n, unsigned s) {
    if (n <= 0) return 0;
    const u64 cin = 0;
    LUMVAL_SHIFTED_CHAIN(LUMVAL_SHL_ADC, 0, (lo >> ls64) + out)
  }
#undef LUMVAL_SHIFTED_CHAIN
#undef LUMVAL_SHR_SBB
#undef LUMVAL_SHL_ADC
#undef LUMVAL_SHR_ADC
#undef LUMVAL_SHL
#undef LUMVAL_SHR

  // The schoolbook products take the IFMA kernel where the processor has it
  // and the operands are large enough for it to win (cpu.h decides the
  // former, kernels/products/thresholds.h holds the sizes).
  static void mul_basecase(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny) {
    if (takes_ifma(nx, ny)) {
      mul_basecase_ifma(r, x, nx, y, ny);
    } else {
      mul_basecase_bmi2(r, x, nx, y, ny);
    }
  }
  static void sqr_basecase(u64 *r, const u64 *x, i64 n) {
    if (n >= kIfmaSquareWords && takes_ifma(n, n)) {
      mul_basecase_ifma(r, x, n, x, n);
    } else {
      sqr_basecase_bmi2(r, x, n);
    }
  }
  static bool takes_ifma(i64 nx, i64 ny) {
    const i64 s = nx < ny ? nx : ny, l = nx < ny ? ny : nx;
    return s >= kIfmaMinWords && s * l >= kIfmaMinProducts && s <= kIfmaShortWords && l <= kIfmaLongWords &&
           ifma_path();
  }

  static u64 sum_diff_n(u64 *sum, u64 *diff, const u64 *a, const u64 *b, i64 n) {
    return n > 0 ? sum_diff_n_bmi2(sum, diff, a, b, n) : 0;
  }
  static u64 divexact_by_factor(u64 *r, const u64 *a, i64 n, u64 d) {
    return n > 0 ? divexact_by_factor_bmi2(r, a, n, d) : 0;
  }
  static u64 divexact_by3(u64 *r, const u64 *a, i64 n) { return divexact_by_factor(r, a, n, 3); }
  static u64 submul_1(u64 *r, const u64 *a, i64 n, u64 m) {
    if (n < 4) return Ref::submul_1(r, a, n, m);
    return submul_1_bmi2(r, a, n, m);
  }
};

// clang-format on
// ---- composites ----------------------------------------------------------------

// True when any of a[0 .. n-1] is nonzero (n <= 0: false).
inline bool any_nonzero(const u64 *a, i64 n) {
  return n > 0 && std::any_of(a, a + n, [](u64 w) { return w != 0; });
}

// The divisor d (nonzero) with its reciprocal.
template <class W>
Divisor make_divisor(u64 d) {
  const unsigned s = static_cast<unsigned>(clz(d));
  const u64 dn = d << s;
  // floor((2^128 - 1) / dn) - 2^64: the high dividend word ~dn is below dn
  return Divisor{dn, W::div_qr(~dn, kAllOnes, dn), s};
}

// q = a / dv.d truncated, over n >= 1 words; returns the remainder. q may be
// a or lie below it.
template <class W>
u64 divrem_1(u64 *q, const u64 *a, i64 n, const Divisor &dv) {
  const unsigned s = dv.shift;
  u64 hi = a[0];
  u64 r = (hi >> 1) >> (63 - s);  // the bits of a[0] that the normalising shift pushes out
  for (i64 i = 0; i < n - 1; ++i) {
    const u64 lo = a[i + 1];
    q[i] = W::div_2by1(r, shift_in(hi, lo, s), dv, r);
    hi = lo;
  }
  q[n - 1] = W::div_2by1(r, hi << s, dv, r);
  return r >> s;
}

// The two-word divisor (d1:d0), d1's top bit set, with its reciprocal.
template <class W>
PairDivisor make_pair_divisor(u64 d1, u64 d0) {
  u64 v = W::div_qr(~d1, kAllOnes, d1);
  u64 p = d1 * v + d0;
  if (p < d0) {  // the addition carried
    --v;
    if (p >= d1) {
      --v;
      p -= d1;
    }
    p -= d1;
  }
  const u128 t = static_cast<u128>(v) * d0;
  const u64 t1 = static_cast<u64>(t >> 64), t0 = static_cast<u64>(t);
  p += t1;
  if (p < t1) {
    --v;
    if (p > d1 || (p == d1 && t0 >= d0)) --v;
  }
  return PairDivisor{d1, d0, v};
}

// floor((u2:u1:u0) / (d1:d0)) for (u2:u1) < (d1:d0).
inline u64 div_3by2(u64 u2, u64 u1, u64 u0, const PairDivisor &dv) {
  const u128 d = (static_cast<u128>(dv.d1) << 64) | dv.d0;
  const u128 qq = static_cast<u128>(dv.v) * u2 + ((static_cast<u128>(u2) << 64) | u1);
  u64 q = static_cast<u64>(qq >> 64);
  const u64 q0 = static_cast<u64>(qq);
  const u64 r1 = u1 - q * dv.d1;
  u128 r = ((static_cast<u128>(r1) << 64) | u0) - static_cast<u128>(dv.d0) * q - d;
  ++q;
  if (static_cast<u64>(r >> 64) >= q0) {
    --q;
    r += d;
  }
  if (r >= d) [[unlikely]]
    ++q;
  return q;
}

// The high-half sum for compile-time sizes, column by column in a three-word
// accumulator, fully unrolled: t[0 .. K+1] = the sum of x[i] * y[j] for
// i + j <= K and of the high words of those with i + j = K + 1, x and y of N
// words each; with Upper, only the pairs i < j. Columns run from K + 1 down
// to 0; after each, the accumulator's low word is final.
template <int N, int K, class W, bool Upper = false>
LUMVAL_ALWAYS_INLINE void half_fixed(u64 *t, const u64 *x, const u64 *y) {
  constexpr auto pair = [](int i, int j) { return j >= (Upper ? i + 1 : 0) && j < N; };
  Accumulator a;
#pragma GCC unroll 64
  for (int i = 0; i < N; ++i) {
    const int j = K + 1 - i;
    if (pair(i, j)) W::acc_high(a, x[i], y[j]);
  }
  a.a0 = a.a1;  // the low words of column K+1 would land below t[K+1]
  a.a1 = a.a2;
  a.a2 = 0;
#pragma GCC unroll 64
  for (int c = K; c >= 0; --c) {
#pragma GCC unroll 64
    for (int i = 0; i < N; ++i) {
      const int j = c - i;
      if (pair(i, j)) W::acc_full(a, x[i], y[j]);
    }
    t[c + 1] = a.a0;
    a.a0 = a.a1;
    a.a1 = a.a2;
    a.a2 = 0;
  }
  t[0] = a.a0;
}

// The fixed kernels square from this many words; below, the doubling pass
// costs more than the products it saves (measured).
inline constexpr int kFixedSqrWords = 5;

// half_fixed for x = y: the pairs i < j of each column once, then the sum
// doubled with the squares x[i]^2 added (on columns 2i <= K in full, the high
// word of x[(K+1)/2]^2 on column K + 1): the same words in about half the
// word products.
template <int N, int K, class W>
LUMVAL_ALWAYS_INLINE void half_fixed_sqr(u64 *t, const u64 *x) {
  half_fixed<N, K, W, true>(t, x, x);
  // word p holds the high word of column p and the low word of column p - 1
  u64 carry = 0, below = 0;
#pragma GCC unroll 64
  for (int p = K + 1; p >= 0; --p) {
    const u64 w = t[p];
    u128 v = static_cast<u128>((w << 1) | below) + carry;
    if (p % 2 == 0 && p / 2 < N) {
      v += static_cast<u64>((static_cast<u128>(x[p / 2]) * x[p / 2]) >> 64);
    } else if (p % 2 == 1 && (p - 1) / 2 < N) {
      v += static_cast<u64>(static_cast<u128>(x[(p - 1) / 2]) * x[(p - 1) / 2]);
    }
    t[p] = static_cast<u64>(v);
    carry = static_cast<u64>(v >> 64);
    below = w >> 63;
  }
}

// The table {F<First>::run, F<First+1>::run, ...} of Count kernels for the
// sizes First .. First + Count - 1, indexed by size - First.
template <template <int> class F, int First, int... I>
constexpr auto fixed_table(std::integer_sequence<int, I...>) {
  return std::array<decltype(&F<First>::run), sizeof...(I)>{&F<First + I>::run...};
}
template <template <int> class F, int First, int Last>
inline constexpr auto kFixedTable = fixed_table<F, First>(std::make_integer_sequence<int, Last - First + 1>{});

}  // namespace lumval::words
