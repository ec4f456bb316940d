// The mulx/adcx/adox row kernels and the carry-chain loops of mul_rows.h.
#include "mul_rows.h"

// Two levels of macro, so that LUMVAL_ROW_WORDS expands to its number before it is pasted into the
// assembly text as a string.
#define LUMVAL_STR2(x) #x
#define LUMVAL_STR(x) LUMVAL_STR2(x)
// words of the unrolled row body (even)
#define LUMVAL_ROW_WORDS 80

namespace lumval::detail {

namespace {

// The asm body's size and the header's kShortRow must agree, since callers such as
// mul_basecase_adx keep rows within kShortRow words.
constexpr i64 kRowWords = LUMVAL_ROW_WORDS;
static_assert(kRowWords == kShortRow);

// One row of 1 <= len <= kRowWords words: r += u * v + cin. The body handles
// word kRowWords-1-i in slot i; every slot has the same size (32-bit
// displacements throughout), so the row enters at slot kRowWords - len.
u64 addmul_row(u64 *r, const u64 *u, i64 len, u64 v, u64 cin) {
  // Slots come in pairs: an even slot takes its carry from h1 and leaves its high word in h0, and
  // an odd slot the reverse. Both start at cin, so whichever slot the row enters at reads cin. The
  // last slot is odd, so the high word ends in h1.
  u64 lo, h0 = cin, h1 = cin, tmp;
  // The number of slots skipped. At label 20 it is multiplied by one slot's byte size and added to
  // the body's address. For example, len = 80 enters at slot 0, and len = 1 runs only the last
  // slot, on word 0.
  u64 idx = static_cast<u64>(kRowWords - len);
  // mulx takes v in rdx and sets no flags. adcx chains the high words on CF and adox chains the
  // words of r on OF. The entry xor clears both flags; the closing mov $0 leaves them alone, so
  // both chains fold into h1.
  __asm__ volatile(
      "jmp 20f\n"
      "10:\n\t"
      ".set .Llumval_w, " LUMVAL_STR(LUMVAL_ROW_WORDS) "-1\n\t"
      ".rept " LUMVAL_STR(LUMVAL_ROW_WORDS) "/2\n\t"
      "%{disp32%} mulx 8*.Llumval_w(%[u]), %[lo], %[h0]\n\t"
      "adcx %[h1], %[lo]\n\t"
      "%{disp32%} adox 8*.Llumval_w(%[r]), %[lo]\n\t"
      "%{disp32%} mov %[lo], 8*.Llumval_w(%[r])\n\t"
      ".set .Llumval_w, .Llumval_w-1\n\t"
      "%{disp32%} mulx 8*.Llumval_w(%[u]), %[lo], %[h1]\n\t"
      "adcx %[h0], %[lo]\n\t"
      "%{disp32%} adox 8*.Llumval_w(%[r]), %[lo]\n\t"
      "%{disp32%} mov %[lo], 8*.Llumval_w(%[r])\n\t"
      ".set .Llumval_w, .Llumval_w-1\n\t"
      ".endr\n"
      "11:\n\t"
      "mov $0, %k[lo]\n\t"
      "adcx %[lo], %[h1]\n\t"
      "adox %[lo], %[h1]\n\t"
      "jmp 30f\n"
      "20:\n\t"
      "imul $((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[idx], %[idx]\n\t"
      "lea 10b(%%rip), %[tmp]\n\t"
      "add %[idx], %[tmp]\n\t"
      "xor %k[lo], %k[lo]\n\t"
      "jmp *%[tmp]\n"
      "30:\n\t"
      : [lo] "=&r"(lo), [h0] "+&r"(h0), [h1] "+&r"(h1), [idx] "+&r"(idx), [tmp] "=&r"(tmp)
      : [u] "r"(u), [r] "r"(r), "d"(v)
      : "cc", "memory");
  // The carry out of r[0]: the last high word plus both flag chains.
  return h1;
}

// r = u * v + cin, one row of 1 <= len <= kRowWords words, as addmul_row.
u64 mul_row(u64 *r, const u64 *u, i64 len, u64 v, u64 cin) {
  u64 lo, h0 = cin, h1 = cin, tmp;
  u64 idx = static_cast<u64>(kRowWords - len);
  // The same jump-into-body scheme as addmul_row, without the adox chain, since r is only written.
  __asm__ volatile(
      "jmp 20f\n"
      "10:\n\t"
      ".set .Llumval_w, " LUMVAL_STR(LUMVAL_ROW_WORDS) "-1\n\t"
      ".rept " LUMVAL_STR(LUMVAL_ROW_WORDS) "/2\n\t"
      "%{disp32%} mulx 8*.Llumval_w(%[u]), %[lo], %[h0]\n\t"
      "adcx %[h1], %[lo]\n\t"
      "%{disp32%} mov %[lo], 8*.Llumval_w(%[r])\n\t"
      ".set .Llumval_w, .Llumval_w-1\n\t"
      "%{disp32%} mulx 8*.Llumval_w(%[u]), %[lo], %[h1]\n\t"
      "adcx %[h0], %[lo]\n\t"
      "%{disp32%} mov %[lo], 8*.Llumval_w(%[r])\n\t"
      ".set .Llumval_w, .Llumval_w-1\n\t"
      ".endr\n"
      "11:\n\t"
      "mov $0, %k[lo]\n\t"
      "adcx %[lo], %[h1]\n\t"
      "jmp 30f\n"
      "20:\n\t"
      "imul $((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[idx], %[idx]\n\t"
      "lea 10b(%%rip), %[tmp]\n\t"
      "add %[idx], %[tmp]\n\t"
      "xor %k[lo], %k[lo]\n\t"
      "jmp *%[tmp]\n"
      "30:\n\t"
      : [lo] "=&r"(lo), [h0] "+&r"(h0), [h1] "+&r"(h1), [idx] "+&r"(idx), [tmp] "=&r"(tmp)
      : [u] "r"(u), [r] "r"(r), "d"(v)
      : "cc", "memory");
  return h1;
}

}  // namespace

// Longer rows run as full rows from the last words toward word 0, each row's carry passed as the
// next row's cin. For example, n = 200 runs rows at 120 .. 199 and 40 .. 119, then 0 .. 39. The
// final row needs n >= 1.
u64 addmul_1_adx(u64 *r, const u64 *u, i64 n, u64 v, u64 cin) {
  while (n > kRowWords) {
    n -= kRowWords;
    cin = addmul_row(r + n, u + n, kRowWords, v, cin);
  }
  return addmul_row(r, u, n, v, cin);
}

// A single row, so 1 <= n <= kRowWords is required.
u64 addmul_short_adx(u64 *r, const u64 *u, i64 n, u64 v, u64 cin) { return addmul_row(r, u, n, v, cin); }

// Splits long rows exactly as addmul_1_adx does.
u64 mul_1_adx(u64 *r, const u64 *u, i64 n, u64 v, u64 cin) {
  while (n > kRowWords) {
    n -= kRowWords;
    cin = mul_row(r + n, u + n, kRowWords, v, cin);
  }
  return mul_row(r, u, n, v, cin);
}

// The loops run from the last word toward word 0, four words a round; a run
// of n words enters the body at the slot that makes its last word come first.
// dec leaves CF alone.
#define LUMVAL_CARRY_LOOP(op)                                                \
  u64 t;                                                                     \
  u64 e = static_cast<u64>(-n) & 3u;                                         \
  u64 cnt = static_cast<u64>(n) + e;                                         \
  u64 rounds = cnt >> 2;                                                     \
  __asm__ volatile(                                                          \
      "cmp $2, %[e]\n\t"                                                     \
      "je 22f\n\t"                                                           \
      "ja 23f\n\t"                                                           \
      "test %[e], %[e]\n\t"                                                  \
      "jne 21f\n\t"                                                          \
      "bt $0, %[ci]\n\t"                                                     \
      "jmp 0f\n"                                                             \
      "21: bt $0, %[ci]\n\t"                                                 \
      "jmp 1f\n"                                                             \
      "22: bt $0, %[ci]\n\t"                                                 \
      "jmp 2f\n"                                                             \
      "23: bt $0, %[ci]\n\t"                                                 \
      "jmp 3f\n\t"                                                           \
      ".p2align 4\n"                                                         \
      "0:\n\t"                                                               \
      "mov -8(%[a],%[c],8), %[t]\n\t" op " -8(%[b],%[c],8), %[t]\n\t"        \
      "mov %[t], -8(%[r],%[c],8)\n"                                          \
      "1:\n\t"                                                               \
      "mov -16(%[a],%[c],8), %[t]\n\t" op " -16(%[b],%[c],8), %[t]\n\t"      \
      "mov %[t], -16(%[r],%[c],8)\n"                                         \
      "2:\n\t"                                                               \
      "mov -24(%[a],%[c],8), %[t]\n\t" op " -24(%[b],%[c],8), %[t]\n\t"      \
      "mov %[t], -24(%[r],%[c],8)\n"                                         \
      "3:\n\t"                                                               \
      "mov -32(%[a],%[c],8), %[t]\n\t" op " -32(%[b],%[c],8), %[t]\n\t"      \
      "mov %[t], -32(%[r],%[c],8)\n\t"                                       \
      "lea -4(%[c]), %[c]\n\t"                                               \
      "dec %[rounds]\n\t"                                                    \
      "jnz 0b\n\t"                                                           \
      "mov $0, %k[t]\n\t"                                                    \
      "adc $0, %k[t]\n\t"                                                    \
      : [t] "=&r"(t), [e] "+&r"(e), [c] "+&r"(cnt), [rounds] "+&r"(rounds) \
      : [a] "r"(a), [b] "r"(b), [r] "r"(r), [ci] "r"(cin)                    \
      : "cc", "memory");                                                     \
  return t;

// e pads n up to a multiple of 4, and the entry label skips e slots, so the first word handled is
// the last one. For example, n = 5 gives e = 3, cnt = 8 and rounds = 2: label 3 handles a[4], then
// a full round handles a[3 .. 0]. bt follows each branch because cmp and test overwrite CF. lea,
// mov and dec leave CF, and the final adc returns it.
u64 add_n_adx(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin) { LUMVAL_CARRY_LOOP("adc") }

// The same loop with sbb; the returned word is the borrow out of word 0, 0 or 1.
u64 sub_n_adx(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin) { LUMVAL_CARRY_LOOP("sbb") }

#undef LUMVAL_CARRY_LOOP

}  // namespace lumval::detail
