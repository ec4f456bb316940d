// Multiplication of a number by a signed 64-bit integer, truncated toward
// zero, with an exact guard word.
//
// The mantissa words times m = |k| give n words and a carry word; J = m +
// carry is the integer part of 1.A * m (below 2^64 because the carry stays
// below m). J's leading one becomes the implicit one: the string J, c1..cn
// shifts right by the index p of that bit, and the p bits leaving word n are
// the guard word, exact because nothing of the product lies below them.
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

// The special operands: k = 0 gives the zero of a's sign (infinity * 0
// included), a zero the zero of the result's sign. Each writes only c's
// exponent word. True when settled (the guard word is 0).
inline bool imul_special(u64 *c, u64 ea_word, i64 k, u64 sign) {
  if (k == 0) {
    c[0] = sign_of(ea_word);
    return true;
  }
  if (is_zero(ea_word)) {
    c[0] = sign;
    return true;
  }
  return false;
}

template <class W>
u64 float_imul(u64 *c, const u64 *a, i64 k, i64 n) {
  const u64 ea_word = a[0];
  const u64 sign = sign_of(ea_word) ^ (k < 0 ? kSign : 0);
  if (imul_special(c, ea_word, k, sign)) return 0;
  const u64 ea = exp_field(ea_word);
  const u64 m = k < 0 ? 0 - static_cast<u64>(k) : static_cast<u64>(k);

  const u64 j = m + W::mul_1(c + 1, a + 1, n, m);
  if (j == 1) {  // m = 1: the mantissa words are a's
    c[0] = sign | ea;
    return 0;
  }
  const unsigned p = static_cast<unsigned>(top_bit(j));  // 1..63
  const u64 g = W::rshift(c + 1, c + 1, n, p, j);

  const u64 e = ea + p;
  if (e >= kSign) {  // overflow (an infinite a lands here for every m > 1)
    c[0] = sign | kExpMask;
    return 0;
  }
  c[0] = sign | e;  // e = 0x7FFFFFFFFFFFFFFF is stored as it is: an infinity
  return g;
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_imul(uint64_t *c, const uint64_t *a, int64_t k, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  return LUMVAL_WITH_WORDS(detail::float_imul, c, a, k, n);
}
