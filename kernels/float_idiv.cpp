// Division of a number by a signed 64-bit integer, truncated toward zero,
// with a guard word that keeps p exact bits and a sticky bit.
//
// The significand 1.A followed by one zero word is divided by m = |k| word by
// word with the precomputed reciprocal of m: Q0..Qn = floor(1.A * 2^64 / m),
// Q0 between 2 and 2^64 - 1. Q0 is known after the first step, so the shift
// by its top bit p is applied as the quotient words come out.
#include "divide_word.h"
#include "lumval.h"
#include "word.h"

extern "C" uint64_t morvel_float_idiv(uint64_t *c, const uint64_t *a, int64_t k, int64_t n) {
  using namespace lumval;
  if (n < 1) return 0;  // outside the contract: nothing to do
  const u64 ea_word = a[0];
  const u64 sign = sign_of(ea_word) ^ (k < 0 ? kSign : 0);
  if (is_zero(ea_word)) {  // 0 / k, 0 / 0 included
    c[0] = sign;
    return 0;
  }
  if (is_inf(ea_word)) {
    c[0] = sign | kExpMask;
    return 0;
  }
  if (k == 0) {  // x / 0: the infinity of x's sign
    c[0] = sign_of(ea_word) | kExpMask;
    return 0;
  }
  const u64 ea = exp_field(ea_word);
  const u64 m = k < 0 ? 0 - static_cast<u64>(k) : static_cast<u64>(k);
  if (m == 1) {
    for (int64_t i = 1; i <= n; ++i) c[i] = a[i];
    c[0] = sign | ea;
    return 0;
  }

  // The dividend 1, A1..An, 0 shifted left by the normalising shift s; its
  // top word (1 << s plus the top bits of A1) is below the shifted divisor.
  const detail::WordDivisor dv = detail::make_divisor(m);
  const unsigned s = dv.shift;
  u64 r = detail::shift_in(1, a[1], s);
  u64 cur = a[1];
  u64 next = n > 1 ? a[2] : 0;
  u64 prev = detail::div_2by1(r, detail::shift_in(cur, next, s), dv, r);  // Q0
  const unsigned p = static_cast<unsigned>(top_bit(prev));                  // 1..63
  for (int64_t i = 1; i <= n; ++i) {
    // Qi comes from dividend word i+1: A(i+1) shifted, with bits of A(i+2).
    cur = next;
    next = i + 2 <= n ? a[i + 2] : 0;
    const u64 qi = detail::div_2by1(r, detail::shift_in(cur, next, s), dv, r);
    c[i] = (qi >> p) | (prev << (64 - p));  // a[i] is no longer needed
    prev = qi;
  }
  const u64 g = (prev << (64 - p)) | (r != 0 ? 1 : 0);

  const i64 e = static_cast<i64>(ea) - static_cast<i64>(64 - p);
  if (e < 0) {  // underflow; the mantissa words stay written
    c[0] = sign;
    return 1;
  }
  c[0] = sign | static_cast<u64>(e);  // e = 0 reads as a zero, with the guard word g
  return g;
}
