// Multiplication of a number by a signed 64-bit integer, truncated toward
// zero, with an exact guard word.
//
// The mantissa words times m = |k| give n words and a carry word; J = m +
// carry is the integer part of 1.A * m (below 2^64 because the carry stays
// below m). J's leading one becomes the implicit one: the string J, c1..cn
// shifts right by the index p of that bit, and the p bits leaving word n are
// the guard word, exact because nothing of the product lies below them.
#include "array_words.h"
#include "lumval.h"
#include "word.h"

extern "C" uint64_t morvel_float_imul(uint64_t *c, const uint64_t *a, int64_t k, int64_t n) {
  using namespace lumval;
  if (n < 1) return 0;  // outside the contract: nothing to do
  const u64 ea_word = a[0];
  if (k == 0) {  // also infinity * 0: a zero with a's sign
    c[0] = sign_of(ea_word);
    return 0;
  }
  const u64 sign = sign_of(ea_word) ^ (k < 0 ? kSign : 0);
  if (is_zero(ea_word)) {
    c[0] = sign;
    return 0;
  }
  const u64 ea = exp_field(ea_word);
  const u64 m = k < 0 ? 0 - static_cast<u64>(k) : static_cast<u64>(k);

  const u64 carry = detail::mul_word(c + 1, a + 1, m, static_cast<u64>(n));
  const u64 j = m + carry;
  if (j == 1) {  // m = 1: the mantissa words are a's
    c[0] = sign | ea;
    return 0;
  }
  const unsigned p = static_cast<unsigned>(top_bit(j));  // 1..63
  const u64 g = c[n] << (64 - p);
  for (int64_t i = n; i > 1; --i) c[i] = (c[i] >> p) | (c[i - 1] << (64 - p));
  c[1] = (c[1] >> p) | (j << (64 - p));

  const u64 e = ea + p;
  if (e >= kSign) {  // overflow (an infinite a lands here for every m > 1)
    c[0] = sign | kExpMask;
    return 0;
  }
  c[0] = sign | e;  // e = 0x7FFFFFFFFFFFFFFF is stored as it is: an infinity
  return g;
}
