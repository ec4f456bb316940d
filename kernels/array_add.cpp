// Addition of two fixed-point arrays: c = a + b modulo 2^(64n), the carry out
// of word 0 returned. Word n-1 is the least significant, so the carry chain
// runs from the top index down to 0.
#include "array_words.h"
#include "lumval.h"
#include "word.h"

namespace lumval::detail {

// One adc chain, four words per turn. `dec` and `lea` leave the carry flag
// alone, and jrcxz tests the block count without touching it. Each word of a
// and b is read before the word at the same index of c is written, so c may
// be the storage of a or b.
u64 add_words(u64 *c, const u64 *a, const u64 *b, u64 n) {
  u64 i = n, blocks = n >> 2, rest = n, t0, t1, t2, t3;
  unsigned char carry;
  __asm__ volatile(
      "and   $3, %[rest]\n\t"  // also clears the carry flag
      "jz    2f\n"
      "1:\n\t"
      "lea   -1(%[i]), %[i]\n\t"
      "mov   (%[a],%[i],8), %[t0]\n\t"
      "adc   (%[b],%[i],8), %[t0]\n\t"
      "mov   %[t0], (%[c],%[i],8)\n\t"
      "dec   %[rest]\n\t"
      "jnz   1b\n"
      "2:\n\t"
      "jrcxz 4f\n"
      "3:\n\t"
      "lea   -4(%[i]), %[i]\n\t"
      "mov   24(%[a],%[i],8), %[t0]\n\t"
      "mov   16(%[a],%[i],8), %[t1]\n\t"
      "mov   8(%[a],%[i],8), %[t2]\n\t"
      "mov   (%[a],%[i],8), %[t3]\n\t"
      "adc   24(%[b],%[i],8), %[t0]\n\t"
      "adc   16(%[b],%[i],8), %[t1]\n\t"
      "adc   8(%[b],%[i],8), %[t2]\n\t"
      "adc   (%[b],%[i],8), %[t3]\n\t"
      "mov   %[t0], 24(%[c],%[i],8)\n\t"
      "mov   %[t1], 16(%[c],%[i],8)\n\t"
      "mov   %[t2], 8(%[c],%[i],8)\n\t"
      "mov   %[t3], (%[c],%[i],8)\n\t"
      "dec   %[blocks]\n\t"
      "jnz   3b\n"
      "4:\n\t"
      "setc  %[carry]"
      : [i] "+r"(i), [blocks] "+c"(blocks), [rest] "+r"(rest), [t0] "=&r"(t0), [t1] "=&r"(t1),
        [t2] "=&r"(t2), [t3] "=&r"(t3), [carry] "=&q"(carry)
      : [a] "r"(a), [b] "r"(b), [c] "r"(c)
      : "cc", "memory");
  return carry;
}

}  // namespace lumval::detail

extern "C" uint64_t morvel_array_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  if (n < 1) return 0;
  return lumval::detail::add_words(c, a, b, static_cast<lumval::u64>(n));
}
