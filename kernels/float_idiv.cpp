// Division of a number by a signed 64-bit integer, truncated toward zero,
// with a guard word that keeps p exact bits and a sticky bit.
//
// The significand 1.A followed by one zero word is divided by m = |k| word by
// word with the precomputed reciprocal of m: Q0..Qn = floor(1.A * 2^64 / m),
// Q0 between 2 and 2^64 - 1. Q0 is known after the first step, so the shift
// by its top bit p is applied as the quotient words come out: division and
// normalisation are one pass.
#include "kernels/settings/limits.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

// The special operands: a zero dividend (0 / 0 included) gives the zero and
// an infinite one the infinity of the result's sign; a finite x / 0 the
// infinity of x's sign. Each writes only c's exponent word. True when
// settled (the guard word is 0).
inline bool idiv_special(u64 *c, u64 ea_word, i64 k, u64 sign) {
  if (is_zero(ea_word)) {
    c[0] = sign;
    return true;
  }
  if (is_inf(ea_word)) {
    c[0] = sign | kExpMask;
    return true;
  }
  if (k == 0) {
    c[0] = sign_of(ea_word) | kExpMask;
    return true;
  }
  return false;
}

template <class W>
u64 float_idiv(u64 *c, const u64 *a, i64 k, i64 n) {
  const u64 ea_word = a[0];
  const u64 sign = sign_of(ea_word) ^ (k < 0 ? kSign : 0);
  if (idiv_special(c, ea_word, k, sign)) return 0;
  const u64 ea = exp_field(ea_word);
  const u64 m = k < 0 ? 0 - static_cast<u64>(k) : static_cast<u64>(k);
  if (m == 1) {
    words::copy(c + 1, a + 1, n);
    c[0] = sign | ea;
    return 0;
  }

  // The dividend 1, A1..An, 0 shifted left by the normalising shift s; its
  // top word (1 << s plus the top bits of A1) is below the shifted divisor.
  const words::Divisor dv = words::make_divisor<W>(m);
  const unsigned s = dv.shift;
  u64 r = words::shift_in(1, a[1], s);
  u64 cur = a[1];
  u64 next = n > 1 ? a[2] : 0;
  u64 prev = W::div_2by1(r, words::shift_in(cur, next, s), dv, r);  // Q0
  const unsigned p = static_cast<unsigned>(top_bit(prev));          // 1..63
  for (i64 i = 1; i <= n; ++i) {
    // Qi comes from dividend word i+1: A(i+1) shifted, with bits of A(i+2).
    cur = next;
    next = i + 2 <= n ? a[i + 2] : 0;
    const u64 qi = W::div_2by1(r, words::shift_in(cur, next, s), dv, r);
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

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_idiv(uint64_t *c, const uint64_t *a, int64_t k, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  // the division step has one form on every x86-64 processor: no set to choose
  return detail::float_idiv<words::X86>(c, a, k, n);
}
