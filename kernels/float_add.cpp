// Addition and subtraction: the exact sum or difference truncated toward zero
// to n mantissa words, with the guard word of what was cut off.
//
// A subtraction is an addition with the sign of b flipped. Everything below
// works on X, the operand of larger magnitude, and Y, the other one; Y is
// aligned to X by d = E_X - E_Y = 64w + s bits. The words of the result are
// produced from word n up to word 1, so a result that shares storage with X,
// with Y or with both only overwrites words that are no longer read (word k
// of the result needs words k-w-1 and k-w of Y, never a word beyond k). The
// guard word and every sticky bit are taken from Y before the first write;
// the one-bit shifts after a carry or a borrow work on c alone.
//
// Infinities are not tested: the infinity exponent takes part in the
// comparison, the alignment and the exponent update like any other exponent.
#include "cpu.h"
#include "lumval.h"
#include "word.h"

namespace lumval::detail {
namespace {

constexpr u64 kHalf = 0x8000000000000000ull;

// The guard word all ones is reserved for the estimating kernels.
inline u64 guard_out(u64 g) { return g == kAllOnes ? kAllOnes - 1 : g; }

// 1 when any of y[lo..hi] is nonzero (an empty range gives 0).
inline u64 any_set(const u64 *y, i64 lo, i64 hi) {
  u64 acc = 0;
  for (i64 i = lo; i <= hi; ++i) acc |= y[i];
  return acc != 0;
}

// c[1..k] = x[1..k] unless c is x.
inline void copy_head(u64 *c, const u64 *x, i64 k) {
  if (c == x) return;
  for (i64 i = 1; i <= k; ++i) c[i] = x[i];
}

// ---- runs of words -----------------------------------------------------------
//
// Each run forms c[k] from x[k] and the aligned word of y for k = top down to
// bottom (toward word 1), carrying or borrowing from one word into the next.
// Every word of c is written after the words of x and y it needs are read and
// before any word of y with a smaller index is read, so c may be x or y.
//
// The runs are written in assembly so that the carry stays in the flags from
// one word to the next: only mov, lea, shrx/shlx, dec and jumps run between
// the adc (sbb) instructions. pc, px and py point at the top word of the run
// (word k of c and x, word k-w of y); `single` words go one at a time, then
// `quads` groups of four. (jrcxz reaches only 127 bytes, hence the jump pair
// around the four-word loop.) The unshifted runs do what add_words/sub_words
// of the arrays (array_words.h) do, but with a carry in and inlined here;
// sharing one loop with the arrays measured slower for one side or the other.
#define LUMVAL_STEP(n)               \
  "leaq -" n "(%[px]), %[px]\n\t"    \
  "leaq -" n "(%[py]), %[py]\n\t"    \
  "leaq -" n "(%[pc]), %[pc]\n\t"
#define LUMVAL_RUN(one, four)                  \
  "negb %[cf]\n\t"                             \
  "jrcxz 2f\n\t"                               \
  "1:\n\t" one LUMVAL_STEP("8")                \
  "decq %%rcx\n\t"                             \
  "jnz 1b\n\t"                                 \
  "2:\n\t"                                     \
  "movq %[quads], %%rcx\n\t"                   \
  "jrcxz 5f\n\t"                               \
  "jmp 3f\n\t"                                 \
  "5:\n\t"                                     \
  "jmp 4f\n\t"                                 \
  "3:\n\t" four LUMVAL_STEP("32")              \
  "decq %%rcx\n\t"                             \
  "jnz 3b\n\t"                                 \
  "4:\n\t"                                     \
  "setc %[cf]"

#define LUMVAL_ADC(off) "movq " off "(%[py]), %[t]\n\tadcq " off "(%[px]), %[t]\n\tmovq %[t], " off "(%[pc])\n\t"
#define LUMVAL_SBB(off) "movq " off "(%[px]), %[t]\n\tsbbq " off "(%[py]), %[t]\n\tmovq %[t], " off "(%[pc])\n\t"

// c = x + y + cy
unsigned add_words(u64 *pc, const u64 *px, const u64 *py, u64 single, u64 quads, unsigned cy) {
  unsigned char cf = static_cast<unsigned char>(cy);
  u64 t;
  __asm__ volatile(LUMVAL_RUN(LUMVAL_ADC(""), LUMVAL_ADC("") LUMVAL_ADC("-8") LUMVAL_ADC("-16") LUMVAL_ADC("-24"))
                   : [pc] "+r"(pc), [px] "+r"(px), [py] "+r"(py), "+c"(single), [cf] "+r"(cf), [t] "=&r"(t)
                   : [quads] "rm"(quads)
                   : "cc", "memory");
  return cf;
}

// c = x - y - br
unsigned sub_words(u64 *pc, const u64 *px, const u64 *py, u64 single, u64 quads, unsigned br) {
  unsigned char cf = static_cast<unsigned char>(br);
  u64 t;
  __asm__ volatile(LUMVAL_RUN(LUMVAL_SBB(""), LUMVAL_SBB("") LUMVAL_SBB("-8") LUMVAL_SBB("-16") LUMVAL_SBB("-24"))
                   : [pc] "+r"(pc), [px] "+r"(px), [py] "+r"(py), "+c"(single), [cf] "+r"(cf), [t] "=&r"(t)
                   : [quads] "rm"(quads)
                   : "cc", "memory");
  return cf;
}

// One word of y' = (y[k-w] >> s) | (y[k-w-1] << (64-s)) into t: `lo` holds
// y[k-w], y[k-w-1] is loaded into `hi`. The two parts share no bit, so lea
// joins them without touching the carry.
#define LUMVAL_SHR(lo, hi, off)          \
  "movq " off "(%[py]), %[" hi "]\n\t" \
  "shrxq %[s], %[" lo "], %[t]\n\t"    \
  "shlxq %[ls], %[" hi "], %[u]\n\t"   \
  "leaq (%[t],%[u]), %[t]\n\t"
#define LUMVAL_SHR_ADC(lo, hi, off, at) \
  LUMVAL_SHR(lo, hi, off) "adcq " at "(%[px]), %[t]\n\tmovq %[t], " at "(%[pc])\n\t"
#define LUMVAL_SHR_SBB(lo, hi, off, at) \
  LUMVAL_SHR(lo, hi, off) "movq " at "(%[px]), %[u]\n\tsbbq %[t], %[u]\n\tmovq %[u], " at "(%[pc])\n\t"
#define LUMVAL_SHR_QUAD(op)                                                                       \
  op("lo", "hi", "-8", "") op("hi", "lo", "-16", "-8") op("lo", "hi", "-24", "-16") \
      op("hi", "lo", "-32", "-24")

// c = x + y' + cy, 0 < s < 64 (BMI2)
unsigned add_shr_words(u64 *pc, const u64 *px, const u64 *py, u64 single, u64 quads, unsigned s, unsigned cy) {
  unsigned char cf = static_cast<unsigned char>(cy);
  u64 lo = *py, hi, t, u;
  const u64 s64 = s, ls64 = 64 - s;
  __asm__ volatile(LUMVAL_RUN(LUMVAL_SHR_ADC("lo", "hi", "-8", "") "movq %[hi], %[lo]\n\t",
                              LUMVAL_SHR_QUAD(LUMVAL_SHR_ADC))
                   : [pc] "+r"(pc), [px] "+r"(px), [py] "+r"(py), "+c"(single), [cf] "+r"(cf), [lo] "+r"(lo),
                     [hi] "=&r"(hi), [t] "=&r"(t), [u] "=&r"(u)
                   : [quads] "rm"(quads), [s] "r"(s64), [ls] "r"(ls64)
                   : "cc", "memory");
  return cf;
}

// c = x - y' - br, 0 < s < 64 (BMI2)
unsigned sub_shr_words(u64 *pc, const u64 *px, const u64 *py, u64 single, u64 quads, unsigned s, unsigned br) {
  unsigned char cf = static_cast<unsigned char>(br);
  u64 lo = *py, hi, t, u;
  const u64 s64 = s, ls64 = 64 - s;
  __asm__ volatile(LUMVAL_RUN(LUMVAL_SHR_SBB("lo", "hi", "-8", "") "movq %[hi], %[lo]\n\t",
                              LUMVAL_SHR_QUAD(LUMVAL_SHR_SBB))
                   : [pc] "+r"(pc), [px] "+r"(px), [py] "+r"(py), "+c"(single), [cf] "+r"(cf), [lo] "+r"(lo),
                     [hi] "=&r"(hi), [t] "=&r"(t), [u] "=&r"(u)
                   : [quads] "rm"(quads), [s] "r"(s64), [ls] "r"(ls64)
                   : "cc", "memory");
  return cf;
}

#undef LUMVAL_SHR_QUAD
#undef LUMVAL_SHR_SBB
#undef LUMVAL_SHR_ADC
#undef LUMVAL_SHR
#undef LUMVAL_SBB
#undef LUMVAL_ADC
#undef LUMVAL_RUN
#undef LUMVAL_STEP

// c[k] = x[k] + y[k - w] + cy for k = top down to bottom
inline unsigned add_run(u64 *c, const u64 *x, const u64 *y, i64 w, i64 top, i64 bottom, unsigned cy) {
  if (top < bottom) return cy;
  const u64 count = static_cast<u64>(top - bottom + 1);
  return add_words(c + top, x + top, y + (top - w), count & 3, count >> 2, cy);
}

// c[k] = x[k] - y[k - w] - br for k = top down to bottom
inline unsigned sub_run(u64 *c, const u64 *x, const u64 *y, i64 w, i64 top, i64 bottom, unsigned br) {
  if (top < bottom) return br;
  const u64 count = static_cast<u64>(top - bottom + 1);
  return sub_words(c + top, x + top, y + (top - w), count & 3, count >> 2, br);
}

// c[k] = x[k] + ((y[k-w] >> s) | (y[k-w-1] << (64-s))) + cy for k = top down
// to bottom; 0 < s < 64, bottom - w - 1 >= 1
inline unsigned add_shr_run(u64 *c, const u64 *x, const u64 *y, i64 w, unsigned s, i64 top, i64 bottom,
                            unsigned cy) {
  if (top < bottom) return cy;
  if (use_bmi2_adx()) {
    const u64 count = static_cast<u64>(top - bottom + 1);
    return add_shr_words(c + top, x + top, y + (top - w), count & 3, count >> 2, s, cy);
  }
  const unsigned ls = 64 - s;
  u64 lo = y[top - w];
  for (i64 k = top; k >= bottom; --k) {
    const u64 hi = y[k - w - 1];
    c[k] = add_carry(x[k], (hi << ls) | (lo >> s), cy, cy);
    lo = hi;
  }
  return cy;
}

// c[k] = x[k] - ((y[k-w] >> s) | (y[k-w-1] << (64-s))) - br for k = top down
// to bottom; 0 < s < 64, bottom - w - 1 >= 1
inline unsigned sub_shr_run(u64 *c, const u64 *x, const u64 *y, i64 w, unsigned s, i64 top, i64 bottom,
                            unsigned br) {
  if (top < bottom) return br;
  if (use_bmi2_adx()) {
    const u64 count = static_cast<u64>(top - bottom + 1);
    return sub_shr_words(c + top, x + top, y + (top - w), count & 3, count >> 2, s, br);
  }
  const unsigned ls = 64 - s;
  u64 lo = y[top - w];
  for (i64 k = top; k >= bottom; --k) {
    const u64 hi = y[k - w - 1];
    c[k] = sub_borrow(x[k], (hi << ls) | (lo >> s), br, br);
    lo = hi;
  }
  return br;
}

// 1, 0 or -1 as |a| > |b|, |a| = |b|, |a| < |b| (exponent fields fa, fb).
inline int compare_magnitudes(const u64 *a, const u64 *b, u64 fa, u64 fb, i64 n) {
  if (fa != fb) return fa > fb ? 1 : -1;
  for (i64 i = 1; i <= n; ++i) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

// One-bit shifts of c[1..n] through the carry flag: rcr from word 1 down
// (right shift), adc of a word to itself from word n up (left shift). `top`
// and `in` (0 or 1) enter at word 1 and word n; the bit that leaves is
// returned.
#define LUMVAL_SHIFT_RUN(one, four, step1, step4) \
  "negb %[cf]\n\t"                               \
  "jrcxz 2f\n\t"                                 \
  "1:\n\t" one                                   \
  "leaq " step1 "(%[p]), %[p]\n\t"               \
  "decq %%rcx\n\t"                               \
  "jnz 1b\n\t"                                   \
  "2:\n\t"                                       \
  "movq %[quads], %%rcx\n\t"                     \
  "jrcxz 4f\n\t"                                 \
  "3:\n\t" four                                  \
  "leaq " step4 "(%[p]), %[p]\n\t"               \
  "decq %%rcx\n\t"                               \
  "jnz 3b\n\t"                                   \
  "4:\n\t"                                       \
  "setc %[cf]"
#define LUMVAL_RCR(off) "movq " off "(%[p]), %[t]\n\trcrq $1, %[t]\n\tmovq %[t], " off "(%[p])\n\t"
#define LUMVAL_DBL(off) "movq " off "(%[p]), %[t]\n\tadcq %[t], %[t]\n\tmovq %[t], " off "(%[p])\n\t"

unsigned shift_right_one(u64 *c, i64 n, unsigned top) {
  unsigned char cf = static_cast<unsigned char>(top);
  u64 *p = c + 1, t;
  u64 single = static_cast<u64>(n) & 3;
  __asm__ volatile(LUMVAL_SHIFT_RUN(LUMVAL_RCR(""), LUMVAL_RCR("") LUMVAL_RCR("8") LUMVAL_RCR("16") LUMVAL_RCR("24"),
                                    "8", "32")
                   : [p] "+r"(p), "+c"(single), [cf] "+r"(cf), [t] "=&r"(t)
                   : [quads] "rm"(static_cast<u64>(n) >> 2)
                   : "cc", "memory");
  return cf;
}

unsigned shift_left_one(u64 *c, i64 n, unsigned in) {
  unsigned char cf = static_cast<unsigned char>(in);
  u64 *p = c + n, t;
  u64 single = static_cast<u64>(n) & 3;
  __asm__ volatile(LUMVAL_SHIFT_RUN(LUMVAL_DBL(""), LUMVAL_DBL("") LUMVAL_DBL("-8") LUMVAL_DBL("-16") LUMVAL_DBL("-24"),
                                    "-8", "-32")
                   : [p] "+r"(p), "+c"(single), [cf] "+r"(cf), [t] "=&r"(t)
                   : [quads] "rm"(static_cast<u64>(n) >> 2)
                   : "cc", "memory");
  return cf;
}

#undef LUMVAL_DBL
#undef LUMVAL_RCR
#undef LUMVAL_SHIFT_RUN

// The mantissa words of c followed by g form one bit string whose leading one
// was cleared. Shift it left until its leading one stands in front of word 1;
// returns the shift.
u64 normalise(u64 *c, i64 n, u64 &g) {
  if (c[1] & kHalf) {  // the usual case after a borrow: one bit
    shift_left_one(c, n, static_cast<unsigned>(g >> 63));
    g <<= 1;
    return 1;
  }
  i64 j = 1;
  while (j <= n && c[j] == 0) ++j;  // word n+1 is g, nonzero when all others are 0
  const u64 lead = j <= n ? c[j] : g;
  const u64 shift = 64 * static_cast<u64>(j) - static_cast<u64>(top_bit(lead));
  const i64 ws = static_cast<i64>(shift >> 6);
  const unsigned bs = static_cast<unsigned>(shift & 63);
  // new word k takes the bits of words k+ws and k+ws+1 of the string
  i64 k = 1;
  if (bs == 0) {
    for (; k + ws <= n; ++k) c[k] = c[k + ws];
  } else {
    for (; k + ws + 1 <= n; ++k) c[k] = (c[k + ws] << bs) | (c[k + ws + 1] >> (64 - bs));
  }
  auto word = [&](i64 i) -> u64 { return i <= n ? c[i] : (i == n + 1 ? g : 0); };
  for (; k <= n + 1; ++k) {
    const u64 hi = word(k + ws);
    const u64 v = bs == 0 ? hi : (hi << bs) | (word(k + ws + 1) >> (64 - bs));
    if (k <= n) {
      c[k] = v;
    } else {
      g = v;
    }
  }
  return shift;
}

// The paths below are inlined into the two entry points: one frame per call.
#define LUMVAL_INLINE __attribute__((always_inline)) inline

// |X| + |Y'| with E_X - E_Y = d >= 1; X strictly larger in magnitude.
LUMVAL_INLINE u64 add_aligned(u64 *c, const u64 *x, const u64 *y, i64 n, u64 ex, u64 d, u64 sign) {
  const u64 n64 = 64 * static_cast<u64>(n);
  u64 g;
  unsigned cy = 0;
  if (d <= n64) {
    const i64 w = static_cast<i64>(d >> 6);
    const unsigned s = static_cast<unsigned>(d & 63);
    i64 k;
    if (s == 0) {  // w >= 1: Y's leading one is bit 0 of word w
      g = y[n + 1 - w] | any_set(y, n + 2 - w, n);
      cy = add_run(c, x, y, w, n, w + 1, 0);
      c[w] = add_carry(x[w], 1, cy, cy);
      k = w - 1;
    } else {
      const unsigned ls = 64 - s;
      // w = 0: the last s bits of Y, exact; w >= 1: only the top s bits are
      // kept, everything below them folds into bit 0
      g = w == 0 ? y[n] << ls : (y[n - w] << ls) | any_set(y, n - w + 1, n);
      cy = add_shr_run(c, x, y, w, s, n, w + 2, 0);
      c[w + 1] = add_carry(x[w + 1], (1ull << ls) | (y[1] >> s), cy, cy);  // y's leading one
      k = w;
    }
    for (; k >= 1 && cy; --k) {
      c[k] = x[k] + 1;
      cy = c[k] == 0;
    }
    copy_head(c, x, k);
    if (cy) {  // integer part 2: one bit right, the bit leaving g stays sticky
      g = (static_cast<u64>(shift_right_one(c, n, 0)) << 63) | (g >> 1) | (g & 1);
    }
  } else {
    // Y lies entirely below word n
    g = d == n64 + 1 ? kHalf | any_set(y, 1, n) : 1;
    copy_head(c, x, n);
  }
  if (cy) {
    if (ex == kExpMask) {  // an infinity cannot grow
      c[0] = sign | kExpMask;
      return 0;
    }
    ++ex;  // 0x7FFFFFFFFFFFFFFE becomes an infinity holding the shifted sum
  }
  c[0] = sign | ex;
  return guard_out(g);
}

// |X| + |Y| with equal exponents and different mantissas: the sum lies in
// [2, 4) and is shifted right by one bit.
LUMVAL_INLINE u64 add_equal_exponents(u64 *c, const u64 *x, const u64 *y, i64 n, u64 ex, u64 sign) {
  const unsigned cy = add_run(c, x, y, 0, n, 1, 0);
  const u64 g = static_cast<u64>(shift_right_one(c, n, cy)) << 63;
  if (ex == kExpMask) {
    c[0] = sign | kExpMask;
    return 0;
  }
  c[0] = sign | (ex + 1);
  return g;
}

// |X| - |Y'| with E_X - E_Y = d; X strictly larger in magnitude.
LUMVAL_INLINE u64 sub_aligned(u64 *c, const u64 *x, const u64 *y, i64 n, u64 ex, u64 d, u64 sign) {
  const u64 n64 = 64 * static_cast<u64>(n);
  u64 g;
  unsigned br = 0;
  if (d <= n64) {
    i64 k;
    if (d == 0) {  // the leading ones cancel; the difference is exact
      g = 0;
      sub_run(c, x, y, 0, n, 1, 0);
      br = 1;
    } else {
      const i64 w = static_cast<i64>(d >> 6);
      const unsigned s = static_cast<unsigned>(d & 63);
      // yg: the 64 bits of Y' below word n, sticky in bit 0. The difference
      // borrows one unit from the words when they are nonzero.
      u64 yg;
      if (s == 0) {
        yg = y[n + 1 - w] | any_set(y, n + 2 - w, n);
      } else if (w == 0) {
        yg = y[n] << (64 - s);
      } else {
        const u64 y1 = y[n - w + 1];
        yg = (y[n - w] << (64 - s)) | (y1 >> s) | ((y1 << (64 - s)) != 0) | any_set(y, n - w + 2, n);
      }
      g = 0 - yg;
      br = yg != 0;
      if (s == 0) {
        br = sub_run(c, x, y, w, n, w + 1, br);
        c[w] = sub_borrow(x[w], 1, br, br);
        k = w - 1;
      } else {
        br = sub_shr_run(c, x, y, w, s, n, w + 2, br);
        c[w + 1] = sub_borrow(x[w + 1], (1ull << (64 - s)) | (y[1] >> s), br, br);
        k = w;
      }
      for (; k >= 1 && br; --k) {
        c[k] = x[k] - 1;
        br = c[k] == kAllOnes;
      }
      copy_head(c, x, k);
    }
    if (br) {  // X's leading one is gone
      const u64 shift = normalise(c, n, g);
      if (ex < shift) {  // below the smallest exponent: a zero
        c[0] = sign;
        return 1;
      }
      ex -= shift;  // exponent 0 reads as a zero; the words stay as computed
    }
  } else {
    // Y lies entirely below word n: t stands for it in the guard position
    u64 t;
    if (d == n64 + 1) {
      t = kHalf + ((y[1] >> 63) << 62) + ((y[1] << 1) != 0 || any_set(y, 2, n));
    } else if (d == n64 + 2) {
      t = (1ull << 62) + any_set(y, 1, n);
    } else {
      t = 2;
    }
    g = 0 - t;
    i64 k = n;
    for (; k >= 1; --k) {  // X minus one unit
      const u64 xk = x[k];
      c[k] = xk - 1;
      if (xk != 0) break;
    }
    if (k >= 1) {
      copy_head(c, x, k - 1);
    } else {  // X's mantissa was all zeros: all ones now, one bit left
      c[n] = (kAllOnes << 1) | (g >> 63);
      g <<= 1;
      --ex;
    }
  }
  c[0] = sign | ex;
  return guard_out(g);
}

LUMVAL_INLINE u64 add_or_sub(u64 *c, const u64 *a, const u64 *b, i64 n, u64 flip) {
  if (n < 1) return 0;  // below one mantissa word: nothing is read or written
  const u64 ea = a[0];
  const u64 eb = b[0] ^ flip;
  if (is_zero(ea)) {  // a is tested first: 0 + y is y's words, signed as y
    copy_head(c, b, n);
    c[0] = eb;
    return 0;
  }
  if (is_zero(eb)) {
    copy_head(c, a, n);
    c[0] = ea;
    return 0;
  }
  const u64 fa = exp_field(ea);
  const u64 fb = exp_field(eb);
  const bool subtract = sign_of(ea ^ eb) != 0;
  const int cmp = compare_magnitudes(a, b, fa, fb, n);
  if (cmp == 0) {
    if (subtract) {  // x - x = +0; the mantissa words are left alone
      c[0] = 0;
      return 0;
    }
    if (fa == kExpMask) {  // twice an infinity
      c[0] = sign_of(ea) | kExpMask;
      return 0;
    }
    copy_head(c, a, n);
    c[0] = ea + 1;
    return 0;
  }
  const u64 *x = cmp > 0 ? a : b;
  const u64 *y = cmp > 0 ? b : a;
  const u64 ex = cmp > 0 ? fa : fb;
  const u64 d = ex - (cmp > 0 ? fb : fa);
  const u64 sign = sign_of(cmp > 0 ? ea : eb);
  if (subtract) return sub_aligned(c, x, y, n, ex, d, sign);
  if (d == 0) return add_equal_exponents(c, x, y, n, ex, sign);
  return add_aligned(c, x, y, n, ex, d, sign);
}

#undef LUMVAL_INLINE

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  return lumval::detail::add_or_sub(c, a, b, n, 0);
}

extern "C" uint64_t morvel_float_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  return lumval::detail::add_or_sub(c, a, b, n, lumval::kSign);
}
