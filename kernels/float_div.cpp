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
#include "cpu.h"
#include "lumval.h"
#include "lumval_limits.h"
#include "word.h"
#include "words.h"

namespace lumval::detail {
namespace {

// floor(2^127 / (2^63 + floor(b1 / 2) + 1)), or 2^63 when that denominator
// would reach 2^64. The division cannot overflow: the dividend's high word
// 2^63 is below the denominator.
template <class W>
u64 divisor_reciprocal(u64 b1) {
  if (b1 >= kAllOnes - 1) return kHalf;
  return W::div_qr(kHalf, 0, kHalf + (b1 >> 1) + 1);
}

// The residual is kept complemented (every word inverted): R - q * D is then
// ~R + q * D, a multiply-and-add whose two carry chains (low halves, high
// halves) run independently.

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

// The special operands, tested in the flavour's order; each writes only c's
// exponent word. True when settled (the guard word is 0).
inline bool div_special(u64 *c, u64 ea, u64 eb) {
  const u64 sign = sign_of(ea ^ eb);
  const bool a_inf = is_inf(ea), b_inf = is_inf(eb);
  const bool a_zero = is_zero(ea), b_zero = is_zero(eb);
  if (b_zero) {  // x / 0 and 0 / 0
    c[0] = sign | kExpMask;
    return true;
  }
  if constexpr (!flavour_linux) {  // the divisor first: infinity / infinity is a zero
    if (b_inf) {
      c[0] = sign;
      return true;
    }
  }
  if (a_zero) {
    c[0] = sign;
    return true;
  }
  if (a_inf) {  // infinity / infinity included in the Linux flavour
    c[0] = sign | kExpMask;
    return true;
  }
  if (b_inf) {
    c[0] = sign;
    return true;
  }
  return false;
}

template <class W>
u64 float_div(u64 *c, const u64 *a, const u64 *b, i64 n) {
  const u64 ea_word = a[0], eb_word = b[0];
  if (div_special(c, ea_word, eb_word)) return 0;
  const u64 sign = sign_of(ea_word ^ eb_word);
  i64 d = static_cast<i64>(exp_field(ea_word)) - static_cast<i64>(exp_field(eb_word));
  u64 g = 0;

  const int cmp = W::cmp(a + 1, b + 1, n);
  if (cmp == 0) {  // equal mantissas: an exact power of two
    words::fill(c + 1, n, 0);
  } else {
    // Residual window: R0 at res[w], R1.. after it; the window moves up one
    // word per quotient word (R * 2^64), so each step updates in place.
    u64 scratch[2 * n + 5];
    u64 *const res = scratch;          // n + 3 words, complemented
    u64 *const quo = scratch + n + 3;  // Q0 .. Q(n+1)
    if (cmp > 0) {
      quo[0] = 1;
      res[0] = 0;
      W::sub_n(res + 1, a + 1, b + 1, n);
    } else {
      quo[0] = 0;
      res[0] = 1;
      words::copy(res + 1, a + 1, n);
    }
    res[n + 1] = 0;
    res[n + 2] = 0;
    std::transform(res, res + n + 3, res, [](u64 w) { return ~w; });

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
    u64 d1 = kHalf | (b[1] >> 1), d0 = (b[1] << 63) | (b2 >> 1);
    const bool sharp = !(d1 == kAllOnes && d0 == kAllOnes);
    if (++d0 == 0) ++d1;
    const words::PairDivisor pd = sharp ? words::make_pair_divisor<W>(d1, d0) : words::PairDivisor{0, 0, 0};

    for (i64 i = 1; i <= n + 1; ++i) {
      const i64 k = i <= 2 ? n : n + 2 - i;
      u64 *const rp = res + i;  // the window after the shift: new R0 at rp[0]
      const u64 r0 = ~rp[-1], r1 = ~rp[0];
      const u64 r2 = ~rp[1], r3 = i + 2 <= n + 2 ? ~rp[2] : 0;
      const u64 u2 = (r0 << 63) | (r1 >> 1), u1 = (r1 << 63) | (r2 >> 1);
      u64 q;
      if (sharp && (u2 < pd.d1 || (u2 == pd.d1 && u1 < pd.d0))) {
        q = words::div_3by2(u2, u1, (r2 << 63) | (r3 >> 1), pd);
      } else {
        if (r == 0) r = divisor_reciprocal<W>(b[1]);  // never 0 once formed
        q = r0 * r + static_cast<u64>((static_cast<u128>(r1) * r) >> 64);
      }
      // R <- R * 2^64 - q * (1, b[1..k]): the fraction words and the integer word
      rp[0] += q + W::addmul_1(rp + 1, b + 1, k, q);
      while (residual_reaches(rp, b, k)) {
        // R -= (1, b[1..k]), that is nr += (1, b[1..k])
        rp[0] += 1 + W::add_n(rp + 1, rp + 1, b + 1, k);
        if (++q == 0) W::add_1(quo, quo, i, 1);  // the digit reached 2^64: carry into the words above
      }
      quo[i] = q;
    }

    // Normalise: the quotient lies in [1/2, 2); Q0 is 0 or 1.
    u64 top;
    if (quo[0] != 0) {
      words::copy(c + 1, quo + 1, n);
      top = quo[n + 1];
    } else {
      W::lshift(c + 1, quo + 1, n, 1, quo[n + 1]);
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

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_div(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  return LUMVAL_WITH_WORDS(detail::float_div, c, a, b, n);
}
