// Division of two numbers: the quotient truncated toward zero and a guard
// word that is an upper-bound estimate of the cut-off part.
//
// Long division in base 2^64 of the significands 1.A / 1.B. Each quotient
// word is estimated from the leading words of the residual, never too high,
// and a short correction loop makes it exact for the divisor words still in
// play. From the third quotient word on, the divisor loses one word per step,
// as the products of the dropped words fall below the last computed word.
//
// With the divisor shortened, the residual may reach the new divisor after a
// full quotient word: the correction then carries out of the 64-bit word.
// That carry is added into the quotient words above, so the quotient words
// are never below the exact ones. It does not reach the integer word Q0: with
// A < B the residual would have to exceed the shortened divisor by 2^64 units
// of its last word, and with A > B the quotient stays below 2. The
// normalisation reads Q0 after the carries all the same.
//
// Scratch on the stack: the residual window of n+3 words and the n+2
// quotient words.
#include "array_words.h"
#include "cpu.h"
#include "divide_word.h"
#include "lumval.h"
#include "word.h"

namespace lumval::detail {
namespace {

// floor(2^127 / (2^63 + floor(b1 / 2) + 1)), or 2^63 when that denominator
// would reach 2^64. The 128-by-64 division cannot overflow: the dividend's
// high word 2^63 is below the denominator.
inline u64 divisor_reciprocal(u64 b1) {
  if (b1 >= kAllOnes - 1) return kSign;
  const u64 den = kSign + (b1 >> 1) + 1;
  u64 q, r;
  __asm__("divq %[den]" : "=a"(q), "=d"(r) : "a"(0ull), "d"(kSign), [den] "r"(den) : "cc");
  (void)r;
  return q;
}

// The residual is kept complemented (every word inverted): R - q * D is then
// ~R + q * D, a multiply-and-add whose two carry chains (low halves, high
// halves) run independently.

// nr[0..k] += q * (1, b[1..k]) modulo 2^(64(k+1)); nr[0] is the integer word.
inline void addmul_portable(u64 *nr, const u64 *b, u64 q, i64 k) {
  u64 cy = 0;
  for (i64 j = k; j >= 1; --j) {
    const u128 t = static_cast<u128>(q) * b[j] + nr[j] + cy;
    nr[j] = static_cast<u64>(t);
    cy = static_cast<u64>(t >> 64);
  }
  nr[0] += q + cy;
}

// The same with mulx, adcx (low halves, carry flag) and adox (high halves,
// overflow flag), four words per turn; a first partial turn takes k mod 4
// words, entered in the middle. Only lea, mov, mulx and jrcxz run between the
// additions, so both flags survive the loop.
#define LUMVAL_ADDMUL_WORD(off, h_in, h_out)              \
  "mov   " #off "(%[b],%%rcx,8), %[x]\n\t"                \
  "mulx  %[x], %[lo], %[" #h_out "]\n\t"                  \
  "mov   " #off "(%[nr],%%rcx,8), %[x]\n\t"               \
  "adcx  %[lo], %[x]\n\t"                                 \
  "adox  %[" #h_in "], %[x]\n\t"                          \
  "mov   %[x], " #off "(%[nr],%%rcx,8)\n\t"
inline void addmul_bmi2(u64 *nr, const u64 *b, u64 q, i64 k) {
  u64 j = static_cast<u64>(k), h, hi, lo, x;
  __asm__ volatile(
      "mov   %%ecx, %k[x]\n\t"
      "neg   %k[x]\n\t"
      "and   $3, %k[x]\n\t"  // words skipped in the first turn
      "add   %[x], %%rcx\n\t"
      "cmp   $2, %k[x]\n\t"
      "je    12f\n\t"
      "ja    13f\n\t"
      "cmp   $1, %k[x]\n\t"
      "je    11f\n\t"
      "xor   %k[h], %k[h]\n\t"  // clears both flags
      "xor   %k[hi], %k[hi]\n"
      "20:\n\t" LUMVAL_ADDMUL_WORD(0, h, hi)
      "21:\n\t" LUMVAL_ADDMUL_WORD(-8, hi, h)
      "22:\n\t" LUMVAL_ADDMUL_WORD(-16, h, hi)
      "23:\n\t" LUMVAL_ADDMUL_WORD(-24, hi, h)
      "lea   -4(%%rcx), %%rcx\n\t"
      "jrcxz 30f\n\t"
      "jmp   20b\n"
      "11:\n\t"
      "xor   %k[h], %k[h]\n\t"
      "xor   %k[hi], %k[hi]\n\t"
      "jmp   21b\n"
      "12:\n\t"
      "xor   %k[h], %k[h]\n\t"
      "xor   %k[hi], %k[hi]\n\t"
      "jmp   22b\n"
      "13:\n\t"
      "xor   %k[h], %k[h]\n\t"
      "xor   %k[hi], %k[hi]\n\t"
      "jmp   23b\n"
      "30:\n\t"
      "mov   (%[nr]), %[x]\n\t"  // the integer word: + q + the last high half
      "adcx  %%rdx, %[x]\n\t"
      "adox  %[h], %[x]\n\t"
      "mov   %[x], (%[nr])"
      : "+c"(j), [h] "=&r"(h), [hi] "=&r"(hi), [lo] "=&r"(lo), [x] "=&r"(x)
      : [nr] "r"(nr), [b] "r"(b), "d"(q)
      : "cc", "memory");
}
#undef LUMVAL_ADDMUL_WORD

// R = ~nr[0..k] >= (1, b[1..k])?
inline bool residual_reaches(const u64 *nr, const u64 *b, i64 k) {
  const u64 r0 = ~nr[0];
  if (r0 != 1) return r0 > 1;
  for (i64 j = 1; j <= k; ++j) {
    const u64 rj = ~nr[j];
    if (rj != b[j]) return rj > b[j];
  }
  return true;
}

// R -= (1, b[1..k]), that is nr += (1, b[1..k]).
inline void subtract_divisor(u64 *nr, const u64 *b, i64 k) {
  nr[0] += 1 + add_words(nr + 1, nr + 1, b + 1, static_cast<u64>(k));
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_div(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  using namespace lumval::detail;
  if (n < 1) return 0;  // below one mantissa word: nothing is read or written
  const u64 ea_word = a[0], eb_word = b[0];
  const u64 sign = sign_of(ea_word ^ eb_word);

  if constexpr (flavour_linux) {
    if (is_zero(eb_word)) {  // x / 0 and 0 / 0
      c[0] = sign | kExpMask;
      return 0;
    }
    if (is_zero(ea_word)) {
      c[0] = sign;
      return 0;
    }
    if (is_inf(ea_word)) {  // infinity / infinity included
      c[0] = sign | kExpMask;
      return 0;
    }
    if (is_inf(eb_word)) {
      c[0] = sign;
      return 0;
    }
  } else {
    // The divisor is tested first: infinity / infinity is a zero here.
    if (is_zero(eb_word)) {
      c[0] = sign | kExpMask;
      return 0;
    }
    if (is_inf(eb_word)) {
      c[0] = sign;
      return 0;
    }
    if (is_zero(ea_word)) {
      c[0] = sign;
      return 0;
    }
    if (is_inf(ea_word)) {
      c[0] = sign | kExpMask;
      return 0;
    }
  }

  i64 d = static_cast<i64>(exp_field(ea_word)) - static_cast<i64>(exp_field(eb_word));
  u64 g = 0;

  int cmp = 0;
  for (i64 j = 1; j <= n && cmp == 0; ++j) {
    if (a[j] != b[j]) cmp = a[j] > b[j] ? 1 : -1;
  }

  if (cmp == 0) {  // equal mantissas: an exact power of two
    for (i64 j = 1; j <= n; ++j) c[j] = 0;
  } else {
    // Residual window: R0 at res[w], R1.. after it; the window moves up one
    // word per quotient word (R * 2^64), so each step updates in place.
    u64 scratch[2 * n + 5];
    u64 *const res = scratch;          // n + 3 words, complemented
    u64 *const quo = scratch + n + 3;  // Q0 .. Q(n+1)
    if (cmp > 0) {
      quo[0] = 1;
      res[0] = 0;
      sub_words(res + 1, a + 1, b + 1, static_cast<u64>(n));
    } else {
      quo[0] = 0;
      res[0] = 1;
      for (i64 j = 1; j <= n; ++j) res[j] = a[j];
    }
    res[n + 1] = 0;
    res[n + 2] = 0;
    for (i64 j = 0; j <= n + 2; ++j) res[j] = ~res[j];

    // Two estimates of each quotient word, neither ever too high, lead to the
    // same word after the correction loop. The sharp one divides the top
    // three words of R * 2^63 by the top two words of 1.B * 2^63 plus one (an
    // upper bound of every shortened divisor): it is exact but for a chance
    // of about 2^-62, so the loop rarely runs. Where it does not apply (the
    // residual reaching the top two divisor words, as after a shortening, or
    // a divisor whose top 127 bits are all ones) the reciprocal r of the
    // divisor's top word gives the estimate R0 * r + R1 * r / 2^64.
    u64 r = 0;  // the reciprocal estimate, formed on first use
    const u64 b2 = n >= 2 ? b[2] : 0;
    u64 d1 = kSign | (b[1] >> 1), d0 = (b[1] << 63) | (b2 >> 1);
    const bool sharp = !(d1 == kAllOnes && d0 == kAllOnes);
    if (++d0 == 0) ++d1;
    const PairDivisor pd = sharp ? make_pair_divisor(d1, d0) : PairDivisor{0, 0, 0};
    const bool bmi2 = use_bmi2_adx();

    for (i64 i = 1; i <= n + 1; ++i) {
      const i64 k = i <= 2 ? n : n + 2 - i;
      u64 *const rp = res + i;  // the window after the shift: new R0 at rp[0]
      const u64 r0 = ~rp[-1], r1 = ~rp[0];
      const u64 r2 = ~rp[1], r3 = i + 2 <= n + 2 ? ~rp[2] : 0;
      const u64 u2 = (r0 << 63) | (r1 >> 1), u1 = (r1 << 63) | (r2 >> 1);
      u64 q;
      if (sharp && (u2 < pd.d1 || (u2 == pd.d1 && u1 < pd.d0))) {
        q = div_3by2(u2, u1, (r2 << 63) | (r3 >> 1), pd);
      } else {
        if (r == 0) r = divisor_reciprocal(b[1]);  // never 0 once formed
        q = r0 * r + static_cast<u64>((static_cast<u128>(r1) * r) >> 64);
      }
      if (bmi2 && k >= 4) {
        addmul_bmi2(rp, b, q, k);
      } else {
        addmul_portable(rp, b, q, k);
      }
      while (residual_reaches(rp, b, k)) {
        subtract_divisor(rp, b, k);
        if (++q == 0) {  // the digit reached 2^64: carry into the words above
          for (i64 j = i - 1; j >= 0 && ++quo[j] == 0; --j) {
          }
        }
      }
      quo[i] = q;
    }

    // Normalise: the quotient lies in [1/2, 2); Q0 is 0 or 1.
    u64 top;
    if (quo[0] != 0) {
      for (i64 j = 1; j <= n; ++j) c[j] = quo[j];
      top = quo[n + 1];
    } else {
      for (i64 j = 1; j <= n; ++j) c[j] = (quo[j] << 1) | (quo[j + 1] >> 63);
      top = quo[n + 1] << 1;
      d -= 1;
    }
    g = top + (1ull << 33);
    if (g < top) g = kAllOnes;  // the estimate passed 2^64 - 1: reserved value
  }

  if (d > static_cast<i64>(kBias)) {  // overflow
    c[0] = sign | kExpMask;
    return 0;
  }
  if (d <= -static_cast<i64>(kBias)) {  // underflow, exponent 0 included
    c[0] = sign;
    return 1;
  }
  c[0] = sign | static_cast<u64>(d + static_cast<i64>(kBias));
  return g;
}
