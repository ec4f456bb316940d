// Multiplication of a fixed-point array by a word: c = a * m modulo 2^(64n),
// the word carried out of word 0 returned (always below m).
//
// Word i of the result is the low half of a[i] * m plus the high half of
// a[i+1] * m plus the carry bit from word i+1: the products are independent of
// each other and only a one-bit carry chain links the words.
#include "array_words.h"
#include "lumval.h"
#include "word.h"

namespace lumval::detail {

u64 mul_word_portable(u64 *c, const u64 *a, u64 m, u64 n) {
  u64 carry = 0;
  for (u64 i = n; i-- > 0;) {
    const u128 p = static_cast<u128>(a[i]) * m + carry;
    c[i] = static_cast<u64>(p);
    carry = static_cast<u64>(p >> 64);
  }
  return carry;
}

// mulx leaves the flags alone, so the adc chain runs through the products;
// four words per turn, jrcxz and dec/lea keep the carry flag. a[i] is read
// before c[i] is written, so c may be the storage of a.
u64 mul_word_bmi2(u64 *c, const u64 *a, u64 m, u64 n) {
  u64 i = n, blocks = n >> 2, rest = n, h = 0, l0, h0, l1;
  __asm__ volatile(
      "and   $3, %[rest]\n\t"  // also clears the carry flag
      "jz    2f\n"
      "1:\n\t"
      "lea   -1(%[i]), %[i]\n\t"
      "mov   (%[a],%[i],8), %%rdx\n\t"
      "mulx  %[m], %[l0], %[h0]\n\t"
      "adc   %[h], %[l0]\n\t"
      "mov   %[l0], (%[c],%[i],8)\n\t"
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
      "mov   %[l0], 24(%[c],%[i],8)\n\t"
      "mov   16(%[a],%[i],8), %%rdx\n\t"
      "mulx  %[m], %[l1], %[h]\n\t"
      "adc   %[h0], %[l1]\n\t"
      "mov   %[l1], 16(%[c],%[i],8)\n\t"
      "mov   8(%[a],%[i],8), %%rdx\n\t"
      "mulx  %[m], %[l0], %[h0]\n\t"
      "adc   %[h], %[l0]\n\t"
      "mov   %[l0], 8(%[c],%[i],8)\n\t"
      "mov   (%[a],%[i],8), %%rdx\n\t"
      "mulx  %[m], %[l1], %[h]\n\t"
      "adc   %[h0], %[l1]\n\t"
      "mov   %[l1], (%[c],%[i],8)\n\t"
      "dec   %[blocks]\n\t"
      "jnz   3b\n"
      "4:\n\t"
      "adc   $0, %[h]"
      : [i] "+r"(i), [blocks] "+c"(blocks), [rest] "+r"(rest), [h] "+r"(h), [l0] "=&r"(l0),
        [h0] "=&r"(h0), [l1] "=&r"(l1)
      : [a] "r"(a), [c] "r"(c), [m] "r"(m)
      : "rdx", "cc", "memory");
  return h;
}

}  // namespace lumval::detail

extern "C" uint64_t morvel_array_imul(uint64_t *c, const uint64_t *a, uint64_t m, int64_t n) {
  using namespace lumval;
  if (n < 1) return 0;
  return detail::mul_word(c, a, m, static_cast<u64>(n));
}
