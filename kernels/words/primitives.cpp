// The BMI2/ADX primitives too long to inline: the two-chain additions, the
// schoolbook rows, the product-and-add row and the two-chain Toom passes.
#include "kernels/words/primitives.h"

#define LUMVAL_STR2(x) #x
#define LUMVAL_STR(x) LUMVAL_STR2(x)
// words of the unrolled row body (even): kBasecaseRowWords
#define LUMVAL_ROW_WORDS 80

namespace lumval::words {

static_assert(LUMVAL_ROW_WORDS == kBasecaseRowWords);
static_assert(LUMVAL_ROW_WORDS % 5 == 0, "the four-row pass repeats five steps");

// The unrolled row body, which its user places at label 10: x * rdx added
// into the words at rp, word w being x[w] * rdx + rp[w], the high halves
// through CF and the words read through OF; then (label 11) the last high
// half with both carries into rp[-1].
// clang-format off
#define LUMVAL_ROWS_BODY ".set .Llumval_w, " LUMVAL_STR(LUMVAL_ROW_WORDS) "-1\n\t" \
  ".rept " LUMVAL_STR(LUMVAL_ROW_WORDS) "/2\n\t" \
  "%{disp32%} mulx 8*.Llumval_w(%[x]), %[lo], %[h0]\n\t" \
  "adcx %[h1], %[lo]\n\t" \
  "%{disp32%} adox 8*.Llumval_w(%[rp]), %[lo]\n\t" \
  "%{disp32%} mov %[lo], 8*.Llumval_w(%[rp])\n\t" \
  ".set .Llumval_w, .Llumval_w-1\n\t" \
  "%{disp32%} mulx 8*.Llumval_w(%[x]), %[lo], %[h1]\n\t" \
  "adcx %[h0], %[lo]\n\t" \
  "%{disp32%} adox 8*.Llumval_w(%[rp]), %[lo]\n\t" \
  "%{disp32%} mov %[lo], 8*.Llumval_w(%[rp])\n\t" \
  ".set .Llumval_w, .Llumval_w-1\n\t" \
  ".endr\n" \
  "11:\n\t" \
  "mov $0, %k[lo]\n\t" \
  "adcx %[lo], %[h1]\n\t" \
  "adox %[lo], %[h1]\n\t" \
  "mov %[h1], -8(%[rp])\n\t"
// clang-format on

// Four rows in one pass over x: the words y[j-3 .. j] as one four-word
// multiplier, x in rdx a word at a time (from the last), the five result
// words it reaches in registers. Each step starts both carry chains afresh:
// CF adds the low halves of the four products, OF adds the word of r and the
// high halves, each chain one word after the other from the lowest, and both
// end in the top word, the high half of the last product, which has room for
// them (the four words above the step's stored word never exceed 2^256 - 1).
// The registers rotate by one word a step: a body of five steps, repeated,
// holds the rotation, and the step that the pass enters at is the one that
// makes x's last word come first. After the last step the four words left
// are the pass's top words, stored below the row.
// clang-format off
#define LUMVAL_PASS4_STEP_MACRO(v0, v1, v2, v3)                                \
  ".macro lumval_step4 a0, a1, a2, a3, a4\n"                                   \
  "%{disp32%} mov 8*.Llumval_w(%[x]), %%rdx\n\t"                               \
  "xor %k[z], %k[z]\n\t"                                                       \
  "mulx " v0 ", %[lo], %[h0]\n\t"                                           \
  "%{disp32%} adcx 8*.Llumval_w(%[rp]), %[lo]\n\t"                             \
  "adox %[lo], \\a0\n\t"                                                       \
  "%{disp32%} mov \\a0, 8*.Llumval_w(%[rp])\n\t"                               \
  "mulx " v1 ", %[lo], %[h1]\n\t"                                           \
  "adcx %[h0], %[lo]\n\t"                                                      \
  "adox %[lo], \\a1\n\t"                                                       \
  "mulx " v2 ", %[lo], %[h0]\n\t"                                            \
  "adcx %[h1], %[lo]\n\t"                                                      \
  "adox %[lo], \\a2\n\t"                                                       \
  "mulx " v3 ", %[lo], \\a4\n\t"                                              \
  "adcx %[h0], %[lo]\n\t"                                                      \
  "adox %[lo], \\a3\n\t"                                                       \
  "adcx %[z], \\a4\n\t"                                                        \
  "adox %[z], \\a4\n\t"                                                        \
  ".set .Llumval_w, .Llumval_w-1\n"                                            \
  ".endm\n\t"
// The body: the steps for x's words 79 .. 0, entered at the one for its last
// word.
#define LUMVAL_PASS4_BODY                                              \
  ".set .Llumval_w, " LUMVAL_STR(LUMVAL_ROW_WORDS) "-1\n\t"           \
  ".rept " LUMVAL_STR(LUMVAL_ROW_WORDS) "/5\n\t"                      \
  "lumval_step4 %[a0], %[a1], %[a2], %[a3], %[a4]\n\t"                \
  "lumval_step4 %[a1], %[a2], %[a3], %[a4], %[a0]\n\t"                \
  "lumval_step4 %[a2], %[a3], %[a4], %[a0], %[a1]\n\t"                \
  "lumval_step4 %[a3], %[a4], %[a0], %[a1], %[a2]\n\t"                \
  "lumval_step4 %[a4], %[a0], %[a1], %[a2], %[a3]\n\t"                \
  ".endr\n"
// clang-format on

// The passes of four rows (ny >= 4).
LUMVAL_ALWAYS_INLINE void mul_passes4(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny, i64 rest) {
  // the pass for y[j-3 .. j] adds into r[j+1 .. j+nx] and stores its top
  // words in r[j-3 .. j], from j = ny-1 down
  u64 lo, h0, h1, z, a0, a1, a2, a3, a4, v;
  const u64 *const yend = y + rest - 4;
  u64 *rp = r + ny;                                      // r + j + 1
  const u64 *yp = y + ny - 4;                            // y + j - 3
  u64 entry = static_cast<u64>(kBasecaseRowWords - nx);  // the steps skipped, then the step's address
  __asm__ volatile(
      LUMVAL_PASS4_STEP_MACRO("24(%[yp])", "16(%[yp])", "8(%[yp])", "(%[yp])")
      "jmp 20f\n"
      "10:\n\t"
      LUMVAL_PASS4_BODY
      "11:\n\t"
      "mov %[a0], -8(%[rp])\n\t"
      "mov %[a1], -16(%[rp])\n\t"
      "mov %[a2], -24(%[rp])\n\t"
      "mov %[a3], -32(%[rp])\n\t"
      "lea -32(%[rp]), %[rp]\n\t"
      "lea -32(%[yp]), %[yp]\n\t"
      "cmp %[yend], %[yp]\n\t"
      "je 30f\n"
      "21:\n\t"
      "xor %k[a0], %k[a0]\n\t"
      "xor %k[a1], %k[a1]\n\t"
      "xor %k[a2], %k[a2]\n\t"
      "xor %k[a3], %k[a3]\n\t"
      "xor %k[a4], %k[a4]\n\t"
      "jmp *%[entry]\n"
      "20:\n\t"
      "imul $((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[entry], %[lo]\n\t"
      "lea 10b(%%rip), %[z]\n\t"
      "add %[z], %[lo]\n\t"
      "mov %[lo], %[entry]\n\t"
      "jmp 21b\n"
      "30:\n\t"
      ".purgem lumval_step4\n\t"
      : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [z] "=&r"(z), [a0] "=&r"(a0), [a1] "=&r"(a1),
        [a2] "=&r"(a2), [a3] "=&r"(a3), [a4] "=&r"(a4), [rp] "+&r"(rp), [yp] "+&r"(yp), "=&d"(v),
        [entry] "+m"(entry)
      : [x] "r"(x), [yend] "m"(yend)
      : "cc", "memory");
}

// The rows left over (ny mod 4, the top ones, or all of fewer than four) run
// one row per pass through a fully unrolled body of LUMVAL_ROW_WORDS words
// entered at the word that makes the row's last word come first, so that a
// row costs no loop branches: row j adds x * y[j] into r[j+1 .. j+nx] and
// stores its carry word in r[j], from j = count-1 up; every row enters the
// body at the same slot.
LUMVAL_ALWAYS_INLINE void top_rows(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 count) {
  u64 lo, h0, h1, tmp, v;
  u64 *rp = r + count;            // r + j + 1
  const u64 *yp = y + count - 1;  // y + j
  u64 rows = static_cast<u64>(count);
  u64 idx = static_cast<u64>(kBasecaseRowWords - nx);
  __asm__ volatile(
      "jmp 20f\n"
      "10:\n\t"
      LUMVAL_ROWS_BODY
      "lea -8(%[rp]), %[rp]\n\t"
      "lea -8(%[yp]), %[yp]\n\t"
      "dec %[rows]\n\t"
      "jz 30f\n"
      "21:\n\t"
      "mov (%[yp]), %%rdx\n\t"
      "xor %k[h0], %k[h0]\n\t"
      "xor %k[h1], %k[h1]\n\t"
      "jmp *%[tmp]\n"
      "20:\n\t"
      "imul $((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[idx], %[idx]\n\t"
      "lea 10b(%%rip), %[tmp]\n\t"
      "add %[idx], %[tmp]\n\t"
      "jmp 21b\n"
      "30:\n\t"
      : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [idx] "+&r"(idx), [tmp] "=&r"(tmp), [rp] "+&r"(rp),
        [yp] "+&r"(yp), [rows] "+&r"(rows), "=&d"(v)
      : [x] "r"(x)
      : "cc", "memory");
}

// The passes and the rows left over, out of line so that the products of a
// few rows do not pay for saving the registers of the passes.
__attribute__((noinline)) static void mul_passes_rows(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny) {
  fill(r + ny, nx, 0);
  const i64 rest = ny & 3;
  mul_passes4(r, x, nx, y, ny, rest);
  if (rest > 0) top_rows(r, x, nx, y, rest);
}

void mul_basecase_bmi2(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny) {
  if (ny >= 4) {
    mul_passes_rows(r, x, nx, y, ny);
    return;
  }
  fill(r + ny, nx, 0);
  top_rows(r, x, nx, y, ny);
}

// ---- the square base case ----------------------------------------------------

LUMVAL_ALWAYS_INLINE void sqr_passes4(u64 *r, const u64 *x, i64 n, i64 rest) {
  // rows i-3 .. i in one pass, from i = n-2-rest down: x[i-3 .. i] times
  // x[i+1 .. n-1] added into r[2i+2 .. i+n], then three steps more for
  // x[i], x[i-1], x[i-2] times the words of x[i-3 .. i] before them (the
  // triangle of the four rows, storing r[2i+1 .. 2i-1]), and the four top
  // words stored in r[2i-2 .. 2i-5]. The next pass is four words longer:
  // it enters the body four steps earlier.
  u64 lo, h0, h1, z, a0, a1, a2, a3, a4, v;
  u64 *rp = r + 2 * (n - rest) - 2;  // r + 2i + 2
  const u64 *xp = x + n - 1 - rest;  // x + i + 1; the multiplier is xp[-4 .. -1]
  const u64 *const xend = x;         // xp after the last pass
  u64 idx = static_cast<u64>(kBasecaseRowWords - 1 - rest);
  __asm__ volatile(
      LUMVAL_PASS4_STEP_MACRO("-8(%[x])", "-16(%[x])", "-24(%[x])", "-32(%[x])")
      "jmp 20f\n"
      "10:\n\t"
      LUMVAL_PASS4_BODY
      "11:\n\t"
      // x[i] (the word at xp[-1]) times x[i-1], x[i-2], x[i-3]
      "mov -8(%[x]), %%rdx\n\t"
      "xor %k[z], %k[z]\n\t"
      "mov %[a0], -8(%[rp])\n\t"
      "mulx -16(%[x]), %[lo], %[h1]\n\t"
      "adox %[lo], %[a1]\n\t"
      "mulx -24(%[x]), %[lo], %[h0]\n\t"
      "adcx %[h1], %[lo]\n\t"
      "adox %[lo], %[a2]\n\t"
      "mulx -32(%[x]), %[lo], %[a0]\n\t"
      "adcx %[h0], %[lo]\n\t"
      "adox %[lo], %[a3]\n\t"
      "adcx %[z], %[a0]\n\t"
      "adox %[z], %[a0]\n\t"
      // x[i-1] times x[i-2], x[i-3]
      "mov -16(%[x]), %%rdx\n\t"
      "xor %k[z], %k[z]\n\t"
      "mov %[a1], -16(%[rp])\n\t"
      "mulx -24(%[x]), %[lo], %[h0]\n\t"
      "adox %[lo], %[a3]\n\t"
      "mulx -32(%[x]), %[lo], %[a1]\n\t"
      "adcx %[h0], %[lo]\n\t"
      "adox %[lo], %[a0]\n\t"
      "adcx %[z], %[a1]\n\t"
      "adox %[z], %[a1]\n\t"
      // x[i-2] times x[i-3]
      "mov -24(%[x]), %%rdx\n\t"
      "xor %k[z], %k[z]\n\t"
      "mov %[a2], -24(%[rp])\n\t"
      "mulx -32(%[x]), %[lo], %[a2]\n\t"
      "adox %[lo], %[a1]\n\t"
      "adox %[z], %[a2]\n\t"
      "mov %[a3], -32(%[rp])\n\t"
      "mov %[a0], -40(%[rp])\n\t"
      "mov %[a1], -48(%[rp])\n\t"
      "mov %[a2], -56(%[rp])\n\t"
      "lea -64(%[rp]), %[rp]\n\t"
      "lea -32(%[x]), %[x]\n\t"
      "sub $(4*(11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[idx]\n\t"
      "cmp %[xend], %[x]\n\t"
      "je 30f\n"
      "21:\n\t"
      "movq $0, (%[rp])\n\t"  // the pass's first word, which no row has set yet
      "xor %k[a0], %k[a0]\n\t"
      "xor %k[a1], %k[a1]\n\t"
      "xor %k[a2], %k[a2]\n\t"
      "xor %k[a3], %k[a3]\n\t"
      "xor %k[a4], %k[a4]\n\t"
      "jmp *%[idx]\n"
      "20:\n\t"  // idx becomes the address of the step entered
      "imul $((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[idx], %[idx]\n\t"
      "lea 10b(%%rip), %[z]\n\t"
      "add %[z], %[idx]\n\t"
      "jmp 21b\n"
      "30:\n\t"
      ".purgem lumval_step4\n\t"
      : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [z] "=&r"(z), [a0] "=&r"(a0), [a1] "=&r"(a1),
        [a2] "=&r"(a2), [a3] "=&r"(a3), [a4] "=&r"(a4), [idx] "+&r"(idx), [rp] "+&r"(rp), [x] "+&r"(xp), "=&d"(v)
      : [xend] "m"(xend)
      : "cc", "memory");
}

// The last `count` rows one by one, from i = n-2 down: row i adds x[i] *
// x[i+1 .. n-1] into r[2i+2 .. i+n] and stores its carry word in r[2i+1].
// The rows run the unrolled body of mul_basecase_bmi2; the first is one word
// long, each row after it one word longer, so it enters the body one slot
// earlier.
LUMVAL_ALWAYS_INLINE void square_last_rows(u64 *r, const u64 *x, i64 n, i64 count) {
  u64 lo, h0, h1, tmp, v;
  u64 *rp = r + 2 * n - 2;    // r + 2i + 2
  const u64 *xp = x + n - 1;  // x + i + 1
  u64 rows = static_cast<u64>(count);
  __asm__ volatile(
      "jmp 20f\n"
      "10:\n\t"
      LUMVAL_ROWS_BODY
      "lea -16(%[rp]), %[rp]\n\t"
      "lea -8(%[x]), %[x]\n\t"
      "sub $((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[tmp]\n\t"
      "dec %[rows]\n\t"
      "jz 30f\n"
      "21:\n\t"
      "mov -8(%[x]), %%rdx\n\t"
      "movq $0, (%[rp])\n\t"  // the row's top word, which no row has set yet
      "xor %k[h0], %k[h0]\n\t"
      "xor %k[h1], %k[h1]\n\t"
      "jmp *%[tmp]\n"
      "20:\n\t"  // the first row is one word long: the last slot
      "lea 11b-((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) ")(%%rip), %[tmp]\n\t"
      "jmp 21b\n"
      "30:\n\t"
      : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [tmp] "=&r"(tmp), [rp] "+&r"(rp), [x] "+&r"(xp),
        [rows] "+&r"(rows), "=&d"(v)
      :
      : "cc", "memory");
}

// One pass, fully unrolled and entered by a computed jump, doubles the words
// (adox of a word to itself shifts in the top bit of the word below) and adds
// the squares x[i]^2 at r[2i], r[2i+1] (adcx).
LUMVAL_ALWAYS_INLINE void double_add_squares(u64 *r, const u64 *x, i64 n) {
  r[0] = 0;
  u64 lo, h0, tmp, v;
  u64 idx = static_cast<u64>(kBasecaseRowWords - n), w;
  __asm__ volatile(
      "jmp 20f\n"
      "10:\n\t"
      ".set .Llumval_w, " LUMVAL_STR(LUMVAL_ROW_WORDS) "-1\n\t"
      ".rept " LUMVAL_STR(LUMVAL_ROW_WORDS) "\n\t"
      "%{disp32%} mov 8*.Llumval_w(%[x]), %%rdx\n\t"
      "mulx %%rdx, %[lo], %[h0]\n\t"
      "%{disp32%} mov 16*.Llumval_w+8(%[r]), %[w]\n\t"
      "adox %[w], %[w]\n\t"
      "adcx %[lo], %[w]\n\t"
      "%{disp32%} mov %[w], 16*.Llumval_w+8(%[r])\n\t"
      "%{disp32%} mov 16*.Llumval_w(%[r]), %[w]\n\t"
      "adox %[w], %[w]\n\t"
      "adcx %[h0], %[w]\n\t"
      "%{disp32%} mov %[w], 16*.Llumval_w(%[r])\n\t"
      ".set .Llumval_w, .Llumval_w-1\n\t"
      ".endr\n"
      "11:\n\t"
      "jmp 30f\n"
      "20:\n\t"
      "imul $((11b-10b)/" LUMVAL_STR(LUMVAL_ROW_WORDS) "), %[idx], %[idx]\n\t"
      "lea 10b(%%rip), %[tmp]\n\t"
      "add %[idx], %[tmp]\n\t"
      "xor %k[w], %k[w]\n\t"  // clears both flags
      "jmp *%[tmp]\n"
      "30:\n\t"
      : [lo] "=&r"(lo), [h0] "=&r"(h0), [w] "=&r"(w), [tmp] "=&r"(tmp), [idx] "+&r"(idx), "=&d"(v)
      : [x] "r"(x), [r] "r"(r)
      : "cc", "memory");
}

__attribute__((noinline)) static void sqr_passes_rows(u64 *r, const u64 *x, i64 n) {
  r[2 * n - 1] = 0;
  const i64 rest = (n - 1) & 3;  // the shortest rows, which go one by one
  if (rest > 0) square_last_rows(r, x, n, rest);
  sqr_passes4(r, x, n, rest);
  double_add_squares(r, x, n);
}

// The pairs i < j once, then the doubling and the squares: the rows four at
// a time where there are four (out of line, as for the product), the few
// shortest ones one by one.
void sqr_basecase_bmi2(u64 *r, const u64 *x, i64 n) {
  if (n == 1) {
    r[1] = mul_wide(x[0], x[0], r[0]);
    return;
  }
  if (n - 1 >= 4) {
    sqr_passes_rows(r, x, n);
    return;
  }
  r[2 * n - 1] = 0;
  square_last_rows(r, x, n, n - 1);
  double_add_squares(r, x, n);
}

// r = a + b -/+ c over two carry chains: b through OF (adox), c through CF
// (adcx, with c complemented and CF starting at 1 for a subtraction). The
// body of 16 equal-sized slots is entered at the slot that makes the last
// word come first; the count runs in rcx so that lea and jrcxz leave both
// flags alone.
#define LUMVAL_TWO_CHAIN_SLOT(cword)                               \
  "%{disp32%} mov -8*(.Llumval_s+1)(%[a],%%rcx,8), %[t]\n\t"       \
  "%{disp32%} mov -8*(.Llumval_s+1)(%[c],%%rcx,8), %[w]\n\t" cword \
  "%{disp32%} adox -8*(.Llumval_s+1)(%[b],%%rcx,8), %[t]\n\t"      \
  "adcx %[w], %[t]\n\t"                                            \
  "%{disp32%} mov %[t], -8*(.Llumval_s+1)(%[r],%%rcx,8)\n\t"       \
  ".set .Llumval_s, .Llumval_s+1\n\t"

#define LUMVAL_TWO_CHAIN_LOOP(cword, cin) \
  u64 t, w, tmp;                          \
  u64 e = static_cast<u64>(-n) & 15u;     \
  u64 cnt = static_cast<u64>(n) + e;      \
  u64 cf = cin, of = 0;                   \
  __asm__ volatile(                                                             \
      "jmp 20f\n"                                                               \
      "10:\n\t"                                                                 \
      ".set .Llumval_s, 0\n\t"                                                  \
      ".rept 16\n\t" LUMVAL_TWO_CHAIN_SLOT(cword) ".endr\n"                     \
      "11:\n\t"                                                                 \
      "lea -16(%%rcx), %%rcx\n\t"                                               \
      "jrcxz 30f\n\t"                                                           \
      "jmp 10b\n"                                                               \
      "20:\n\t"                                                                 \
      "imul $((11b-10b)/16), %[e], %[e]\n\t"                                    \
      "lea 10b(%%rip), %[tmp]\n\t"                                              \
      "add %[e], %[tmp]\n\t"                                                    \
      "xor %k[t], %k[t]\n\t"                                                    \
      "bt $0, %[cf]\n\t"                                                        \
      "jmp *%[tmp]\n"                                                           \
      "30:\n\t"                                                                 \
      "mov $0, %k[cf]\n\t"                                                      \
      "mov $0, %k[of]\n\t"                                                      \
      "adcx %[cf], %[cf]\n\t"                                                   \
      "adox %[of], %[of]\n\t"                                                   \
      : [t] "=&r"(t), [w] "=&r"(w), [tmp] "=&r"(tmp), [e] "+&r"(e), "+&c"(cnt), \
        [cf] "+&r"(cf), [of] "+&r"(of)                                          \
      : [a] "r"(a), [b] "r"(b), [c] "r"(c), [r] "r"(r)                          \
      : "cc", "memory");

u64 add_add_n_bmi2(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n) {
  LUMVAL_TWO_CHAIN_LOOP("", 0)
  return cf + of;
}

u64 add_sub_n_bmi2(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n) {
  LUMVAL_TWO_CHAIN_LOOP("not %[w]\n\t", 1)
  return cf + of - 1;  // c complemented added 2^(64n) - 1 - c, and CF began at 1
}

#undef LUMVAL_TWO_CHAIN_LOOP
#undef LUMVAL_TWO_CHAIN_SLOT
#undef LUMVAL_ROWS_BODY

// The passes of the Toom evaluations and interpolations over two carry
// chains, four words per turn: a first partial turn takes n mod 4 words,
// entered in the middle, and only mov, mulx, not, lea and jrcxz run between
// the additions, so both flags survive the loop. Words are indexed 1 .. n
// from the operands' word -1; each word is read before the same word of a
// result is written.
// clang-format off
#define LUMVAL_ENTER_TURN(clear)        \
  "mov   %%ecx, %k[x]\n\t"              \
  "neg   %k[x]\n\t"                     \
  "and   $3, %k[x]\n\t"                 \
  "add   %[x], %%rcx\n\t"               \
  "cmp   $2, %k[x]\n\t"                 \
  "je    12f\n\t"                       \
  "ja    13f\n\t"                       \
  "cmp   $1, %k[x]\n\t"                 \
  "je    11f\n\t" clear "jmp   20f\n"   \
  "11:\n\t" clear "jmp   21f\n"         \
  "12:\n\t" clear "jmp   22f\n"         \
  "13:\n\t" clear "jmp   23f\n"

// (a + b, a - b): the sum through OF (adox), the difference as a + ~b + 1
// through CF (adcx, starting at 1).
#define LUMVAL_SUM_DIFF_WORD(off)               \
  "mov   " #off "(%[a],%%rcx,8), %[x]\n\t"      \
  "mov   " #off "(%[b],%%rcx,8), %[y]\n\t"      \
  "mov   %[x], %[t]\n\t"                        \
  "adox  %[y], %[t]\n\t"                        \
  "not   %[y]\n\t"                              \
  "adcx  %[x], %[y]\n\t"                        \
  "mov   %[t], " #off "(%[sum],%%rcx,8)\n\t"    \
  "mov   %[y], " #off "(%[diff],%%rcx,8)\n\t"
u64 sum_diff_n_bmi2(u64 *sum, u64 *diff, const u64 *a, const u64 *b, i64 n) {
  u64 j = static_cast<u64>(n), x, y, t;
  __asm__ volatile(
      LUMVAL_ENTER_TURN("xor   %k[t], %k[t]\n\tstc\n\t")
      "20:\n\t" LUMVAL_SUM_DIFF_WORD(0)
      "21:\n\t" LUMVAL_SUM_DIFF_WORD(-8)
      "22:\n\t" LUMVAL_SUM_DIFF_WORD(-16)
      "23:\n\t" LUMVAL_SUM_DIFF_WORD(-24)
      "lea   -4(%%rcx), %%rcx\n\t"
      "jrcxz 30f\n\t"
      "jmp   20b\n"
      "30:\n\t"
      "mov   $0, %k[x]\n\t"
      "mov   $0, %k[y]\n\t"
      "adcx  %[x], %[x]\n\t"  // CF: no borrow
      "adox  %[y], %[y]"      // OF: the carry of the sum
      : "+c"(j), [x] "=&r"(x), [y] "=&r"(y), [t] "=&r"(t)
      : [a] "r"(a - 1), [b] "r"(b - 1), [sum] "r"(sum - 1), [diff] "r"(diff - 1)
      : "cc", "memory");
  return 2 * y + (1 - x);
}
#undef LUMVAL_SUM_DIFF_WORD

// a / d as the running difference of the words of a * m, m = (2^64 - 1) / d:
// the product's words through OF (mulx, adox), the difference as q + ~p + 1
// through CF (adcx, starting at 1). Returns the word of q (2^64 - 1) - a m
// above the n words of q: 0 when d divided a, else a nonzero word.
#define LUMVAL_DIVEXACT_WORD(off, h_in, h_out)              \
  "mulx  " #off "(%[a],%%rcx,8), %[x], %[" #h_out "]\n\t"   \
  "adox  %[" #h_in "], %[x]\n\t"                            \
  "not   %[x]\n\t"                                          \
  "adcx  %[x], %[q]\n\t"                                    \
  "mov   %[q], " #off "(%[r],%%rcx,8)\n\t"
u64 divexact_by_factor_bmi2(u64 *r, const u64 *a, i64 n, u64 d) {
  u64 j = static_cast<u64>(n), x, h0, h1, q;
  __asm__ volatile(
      LUMVAL_ENTER_TURN("xor   %k[h0], %k[h0]\n\txor   %k[h1], %k[h1]\n\txor   %k[q], %k[q]\n\tstc\n\t")
      "20:\n\t" LUMVAL_DIVEXACT_WORD(0, h0, h1)
      "21:\n\t" LUMVAL_DIVEXACT_WORD(-8, h1, h0)
      "22:\n\t" LUMVAL_DIVEXACT_WORD(-16, h0, h1)
      "23:\n\t" LUMVAL_DIVEXACT_WORD(-24, h1, h0)
      "lea   -4(%%rcx), %%rcx\n\t"
      "jrcxz 30f\n\t"
      "jmp   20b\n"
      "30:\n\t"
      "mov   $0, %k[x]\n\t"  // the product's top word, subtracted once more
      "adox  %[x], %[h0]\n\t"
      "not   %[h0]\n\t"
      "adcx  %[h0], %[q]"
      : "+c"(j), [x] "=&r"(x), [h0] "=&r"(h0), [h1] "=&r"(h1), [q] "=&r"(q)
      : [a] "r"(a - 1), [r] "r"(r - 1), "d"(kAllOnes / d)
      : "cc", "memory");
  return q;
}
// clang-format on
#undef LUMVAL_DIVEXACT_WORD
#undef LUMVAL_ENTER_TURN

// r += a * m over n >= 1 words: one slot per word (mulx, adcx for the high
// half of the word below, adox for r's word), a body of 32 slots entered at
// the slot that makes the last word come first, so that a pass over 32
// words costs one loop branch. The count runs in rcx, which lea and jrcxz
// step without touching the flags. a[i] and r[i] are read before r[i] is
// written, so r may be a.
//
// r -= a * m runs in the same slots as r + ~(a * m) + 1: each product word
// complemented before it goes onto the adox chain, which starts with its
// flag set for the + 1; the borrow out is the top word of the product plus
// one when that chain ends without a carry.
#define LUMVAL_MUL1_SLOTS 32
// clang-format off
#define LUMVAL_MUL1_SLOT(h_in, h_out, complement)                               \
  "%{disp32%} mulx -8*(.Llumval_s+1)(%[a],%%rcx,8), %[lo], %[" #h_out "]\n\t" \
  "adcx %[" #h_in "], %[lo]\n\t"                                              \
  complement                                                                  \
  "%{disp32%} adox -8*(.Llumval_s+1)(%[r],%%rcx,8), %[lo]\n\t"                \
  "%{disp32%} mov %[lo], -8*(.Llumval_s+1)(%[r],%%rcx,8)\n\t"                 \
  ".set .Llumval_s, .Llumval_s+1\n\t"
// The pass: `flags` sets the two carry flags before the first slot (both
// clear after the xors), `last` gathers the top word and pending carries.
#define LUMVAL_MUL1_PASS(complement, flags, last)                                                 \
  "jmp 20f\n"                                                                                     \
  "10:\n\t"                                                                                       \
  ".set .Llumval_s, 0\n\t"                                                                        \
  ".rept " LUMVAL_STR(LUMVAL_MUL1_SLOTS) "/2\n\t"                                                 \
  LUMVAL_MUL1_SLOT(h1, h0, complement) LUMVAL_MUL1_SLOT(h0, h1, complement) ".endr\n"             \
  "11:\n\t"                                                                                       \
  "lea -" LUMVAL_STR(LUMVAL_MUL1_SLOTS) "(%%rcx), %%rcx\n\t"                                      \
  "jrcxz 30f\n\t"                                                                                 \
  "jmp 10b\n"                                                                                     \
  "20:\n\t"                                                                                       \
  "imul $((11b-10b)/" LUMVAL_STR(LUMVAL_MUL1_SLOTS) "), %[e], %[e]\n\t"                           \
  "lea 10b(%%rip), %[tmp]\n\t"                                                                    \
  "add %[e], %[tmp]\n\t"                                                                          \
  "xor %k[h0], %k[h0]\n\t"                                                                        \
  "xor %k[h1], %k[h1]\n\t"                                                                        \
  flags                                                                                          \
  "jmp *%[tmp]\n"                                                                                 \
  "30:\n\t"                                                                                       \
  "mov $0, %k[lo]\n\t"                                                                            \
  last
#define LUMVAL_MUL1_OPERANDS                                                                      \
  : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [tmp] "=&r"(tmp), [e] "+&r"(e), "+&c"(cnt) \
  : [a] "r"(a), [r] "r"(r), "d"(m)                                                              \
  : "cc", "memory"
// clang-format on

u64 addmul_1_bmi2(u64 *r, const u64 *a, i64 n, u64 m) {
  u64 e = static_cast<u64>(-n) & (LUMVAL_MUL1_SLOTS - 1);  // slots skipped in the first pass
  u64 cnt = static_cast<u64>(n) + e, lo, h0, h1, tmp;
  // the last high half and both pending carries
  __asm__ volatile(LUMVAL_MUL1_PASS("", "", "adcx %[lo], %[h1]\n\tadox %[lo], %[h1]\n\t") LUMVAL_MUL1_OPERANDS);
  return h1;
}

u64 submul_1_bmi2(u64 *r, const u64 *a, i64 n, u64 m) {
  u64 e = static_cast<u64>(-n) & (LUMVAL_MUL1_SLOTS - 1);
  u64 cnt = static_cast<u64>(n) + e, lo, h0, h1, tmp;
  // the overflow flag set (and the carry flag clear) by 2^63 - 1 + 1; at the
  // end the last high half with its pending carry, and lo = the overflow flag
  __asm__ volatile(LUMVAL_MUL1_PASS("not %[lo]\n\t", "mov $0x7fffffffffffffff, %[lo]\n\tadd $1, %[lo]\n\t",
                                    "adcx %[lo], %[h1]\n\tadox %[lo], %[lo]\n\t") LUMVAL_MUL1_OPERANDS);
  return h1 + 1 - lo;
}

#undef LUMVAL_MUL1_OPERANDS
#undef LUMVAL_MUL1_PASS
#undef LUMVAL_MUL1_SLOT
#undef LUMVAL_MUL1_SLOTS

}  // namespace lumval::words
