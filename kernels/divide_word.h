// Division by an invariant divisor through a precomputed reciprocal (Möller
// and Granlund, "Improved division by invariant integers"): two words by one
// word for the array division and the division of a number by an integer,
// three words by two for the quotient estimates of the division of two
// numbers. Internal to the library.
//
// A one-word divisor is normalised (shifted left until its top bit is set);
// the dividend words are shifted by the same amount on the fly, which leaves
// the quotient unchanged and scales the remainder by 2^shift.
#pragma once

#include "word.h"

namespace lumval::detail {

// floor((2^128 - 1) / d) - 2^64 for a normalised d (top bit set), with one
// hardware 128-by-64 division whose quotient cannot overflow: the high
// dividend word ~d is below d.
inline u64 reciprocal_word(u64 d) {
  u64 q, r;
  __asm__("divq %[d]" : "=a"(q), "=d"(r) : "a"(~0ull), "d"(~d), [d] "r"(d) : "cc");
  (void)r;
  return q;
}

struct WordDivisor {
  u64 d;           // the divisor shifted left by `shift`: top bit set
  u64 v;           // reciprocal_word(d)
  unsigned shift;  // 0..63
};

// d must be nonzero.
inline WordDivisor make_divisor(u64 d) {
  const unsigned s = static_cast<unsigned>(clz(d));
  const u64 dn = d << s;
  return WordDivisor{dn, reciprocal_word(dn), s};
}

// (u1:u0) / dv.d with u1 < dv.d: returns the quotient word, r the remainder.
// The estimate from the reciprocal is at most one too high (fixed with a
// conditional move) or, rarely, one too low (a predictable branch). Written
// out so that the remainder chain stays in registers: multiply, add,
// multiply, subtract, compare, move.
inline u64 div_2by1(u64 u1, u64 u0, const WordDivisor &dv, u64 &r) {
  u64 q, q0, t, rem;
  __asm__(
      "lea   1(%[u1]), %[t]\n\t"
      "mov   %[u1], %%rax\n\t"
      "mul   %[v]\n\t"               // v * u1
      "add   %[u0], %%rax\n\t"       // + (u1 + 1 : u0): q0 in rax,
      "adc   %[t], %%rdx\n\t"        //   the estimate q in rdx
      "mov   %%rdx, %[t]\n\t"
      "imul  %[d], %[t]\n\t"
      "mov   %[u0], %[rem]\n\t"
      "sub   %[t], %[rem]\n\t"       // rem = u0 - q * d (mod 2^64)
      "lea   (%[rem],%[d]), %[t]\n\t"
      "cmp   %[rem], %%rax\n\t"      // rem > q0: q one too high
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

// Bits of the word below `lo` that enter a word shifted left by s (0..63):
// (hi << s) | (lo >> (64 - s)), with s = 0 giving hi.
inline u64 shift_in(u64 hi, u64 lo, unsigned s) { return (hi << s) | ((lo >> 1) >> (63 - s)); }

// Division of three words by a normalised two-word divisor (d1 top bit set),
// with v = floor((2^192 - 1) / (d1 * 2^64 + d0)) - 2^64.
struct PairDivisor {
  u64 d1, d0, v;
};

inline PairDivisor make_pair_divisor(u64 d1, u64 d0) {
  u64 v = reciprocal_word(d1);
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
  if (__builtin_expect(r >= d, 0)) ++q;
  return q;
}

}  // namespace lumval::detail
