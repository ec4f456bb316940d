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
// Written out, every word settles the same way: with positions counted from
// the residual's integer word at 0 down to its last word n+2, quotient word
// i (i >= 2) is the exact floor of the residual R (positions i-1 .. n+2) by
// T_i, the divisor (1, b[1..k]) with k = n+2-i whose last word sits at
// position n+2, and R loses q * T_i; the products of the dropped words never
// enter. Any way of finding those floors gives the same bits.
//
// From kDivBlockWords words on, the words are taken in blocks of K digits
// (K = kDivBlockDigits while such a block fits, then halves of it; see
// float_div.h), most of the work going into exact products.
//
// The window. A block from word s works on the residual's positions s-1 .. L
// alone, L = s - 1 + K + kDivGuardWords. Each digit i of the block takes its
// product with the divisor words that land in the window (b_j, j <= L - i) at
// once, and the estimate and the correction loop find q = floor(V / T'), V
// the window's value and T' the divisor cut at L; as in the word loop, V is
// below 2^64 T' plus a word, so the estimate is never too high. Everything
// else is deferred: the residual's words below L (Below, 0 <= Below < U, U
// one unit of position L) and the products of the digits with the words
// j > L - i (Def). The true residual is V U + Below - Def, and in units of U:
//   - each digit's deferred products are worth less than q units (q times a
//     fraction below one), so Def < S U with S the sum of the block's digits
//     so far (Def = 0 when S = 0);
//   - q is the true word when X = V - q T' (what the window holds after the
//     digit) is at least S: the true residual after the digit is then
//     X U + Below - Def > (X - S) U >= 0, and it is below (X + 1) U <= T' U
//     <= T_i, as X < T'.
// A digit that passes the test leaves an exact window for the next one. The
// test costs a look at X's words but the last two (any of them nonzero: X >=
// 2^128 > S), rarely a comparison of those two. A digit that fails it (X
// below S: far less than once in 2^64 digits of random operands, more often
// where the quotient is exact or nearly so) is taken back from the window;
// the block's deferred products so far are added, and that word is taken the
// word-by-word way before a new block starts. So is a word whose window is
// 2^64 T' or more, tested before the window is touched: the window's word
// would be 2^64, the true one 2^64 or 2^64 - 1 (runs of all-ones words, where
// the true residual falls just short of the divisor, meet it at every word);
// the word-by-word step settles it and carries a 2^64 into the words above
// (a true word of 2^64 always comes this way: its window is at least
// 2^64 T'). The all-ones words after it go one by one as well.
//
// The deferred products of the block's m digits q[0 .. m-1] (digit d at
// position s + d, b_j landing at s + d + j) are all (d, j) with s + d + j
// from L + 1 to n + 2, with G = K + kDivGuardWords:
//   - the top triangle, j from G - d to G - 1, by rows;
//   - the rectangle of all digits by the words G .. J, J = n + 3 - s - m, by
//     exact products of the digits with K divisor words at a time (a narrow
//     last piece by rows);
//   - the bottom triangle, j from J + 1 to n + 2 - s - d (the last low word
//     at n + 2, as in the word loop): for a whole block the high-half sum of
//     the digits with the next K - 1 words less the high words it takes of
//     the products below n + 2, else by rows.
// Adding a nonnegative amount to the complemented residual ends at ~R of the
// true residual, which leaves every word above the block's last digit as it
// is: the carries stop inside the window. A block is taken only where its
// rectangle is at least K words wide; the last words go one by one.
//
// Scratch on the stack: the residual window of n+3 words and the n+2
// quotient words; from kDivBlockWords words on, also a fixed amount for the
// blocks (the workspace of one exact product of kDivBlockDigits words, two
// blocks of digits, and the high-half sum's own).
#include "kernels/float_div.h"

#include "kernels/products/engine.h"
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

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

// The quotient word estimates. Two, neither ever too high, lead to the same
// word after the correction loop. The sharp one divides the top three words
// of R * 2^63 by the top two words of 1.B * 2^63 plus one (an upper bound of
// every shortened divisor): it is exact but for a chance of about 2^-62, so
// the loop rarely runs. Where it does not apply (the residual reaching the
// top two divisor words, as after a shortening, or a divisor whose top 127
// bits are all ones) the reciprocal r of the divisor's top word gives the
// estimate R0 * r + R1 * r / 2^64.
template <class W>
struct Estimate {
  const u64 *b;
  bool sharp;
  words::PairDivisor pd;
  u64 r = 0;  // the reciprocal estimate, formed on first use

  Estimate(const u64 *b_, i64 n) : b(b_) {
    const u64 b2 = n >= 2 ? b[2] : 0;
    u64 d1 = kHalf | (b[1] >> 1), d0 = (b[1] << 63) | (b2 >> 1);
    sharp = !(d1 == kAllOnes && d0 == kAllOnes);
    if (++d0 == 0) ++d1;
    pd = sharp ? words::make_pair_divisor<W>(d1, d0) : words::PairDivisor{0, 0, 0};
  }

  // The word for the window after the shift, new R0 at rp[0]; rp[2] is read
  // when `third` (else taken as 0).
  LUMVAL_ALWAYS_INLINE u64 operator()(const u64 *rp, bool third) {
    const u64 r0 = ~rp[-1], r1 = ~rp[0];
    const u64 r2 = ~rp[1], r3 = third ? ~rp[2] : 0;
    const u64 u2 = (r0 << 63) | (r1 >> 1), u1 = (r1 << 63) | (r2 >> 1);
    if (sharp && (u2 < pd.d1 || (u2 == pd.d1 && u1 < pd.d0))) {
      return words::div_3by2(u2, u1, (r2 << 63) | (r3 >> 1), pd);
    }
    if (r == 0) r = divisor_reciprocal<W>(b[1]);  // never 0 once formed
    return r0 * r + static_cast<u64>((static_cast<u128>(r1) * r) >> 64);
  }
};

// Quotient word i the word-by-word way, against (1, b[1..k]).
template <class W>
void word_step(u64 *res, u64 *quo, const u64 *b, i64 i, i64 k, i64 n, Estimate<W> &est) {
  u64 *const rp = res + i;  // the window after the shift: new R0 at rp[0]
  u64 q = est(rp, i + 2 <= n + 2);
  // R <- R * 2^64 - q * (1, b[1..k]): the fraction words and the integer word
  rp[0] += q + W::addmul_1(rp + 1, b + 1, k, q);
  while (residual_reaches(rp, b, k)) {
    // R -= (1, b[1..k]), that is nr += (1, b[1..k])
    rp[0] += 1 + W::add_n(rp + 1, rp + 1, b + 1, k);
    if (++q == 0) W::add_1(quo, quo, i, 1);  // the digit reached 2^64: carry into the words above
  }
  quo[i] = q;
}

constexpr i64 kPieceWorkspace = exact_workspace_words(kDivBlockDigits);
static_assert(9 * kDivBlockDigits / 16 <= kBasecaseRowWords, "a narrow piece goes by rows of its width");
static_assert(kDivGuardWords >= 2, "the window's last digit reads two fraction words below its own");

// c added at res[p], carried toward word 0.
inline void carry_up(u64 *res, i64 p, u64 c) {
  const u64 s = res[p] + c;
  res[p] = s;
  if (s < c) {
    while (--p >= 0 && ++res[p] == 0) {
    }
  }
}

// X = ~rp[0 .. kw] >= sum (kw >= 2)?
inline bool window_at_least(const u64 *rp, i64 kw, u128 sum) {
  for (i64 j = 0; j <= kw - 2; ++j) {
    if (rp[j] != kAllOnes) return true;  // X >= 2^128
  }
  return ((static_cast<u128>(~rp[kw - 1]) << 64) | ~rp[kw]) >= sum;
}

// Adds the deferred products of the block's first m digits q[0 .. m-1]
// (block from word s) into the complemented residual.
template <class W>
void add_deferred(u64 *res, const u64 *q, const u64 *b, i64 s, i64 m, i64 n, i64 blk, u64 *ws, u64 *qpad) {
  const i64 win = blk + kDivGuardWords, last = s - 1 + win;
  if (2 * m < blk) {  // a few digits: each one's deferred words in one row
    for (i64 d = 0; d < m; ++d) {
      carry_up(res, last, W::addmul_1(res + last + 1, b + win - d, n + 2 - last, q[d]));
    }
    return;
  }
  const i64 hi = n + 3 - s - m;  // the rectangle's last divisor word
  for (i64 d = 1; d < m; ++d) carry_up(res, last, W::addmul_1(res + last + 1, b + win - d, d, q[d]));
  if (m == blk) {
    // the bottom triangle: the pairs d + j' <= K - 2 (j' = j - hi - 1) of the high-half sum, less the
    // high words it adds of the pairs d + j' = K - 1 (low words past n + 2)
    high_half_product<W>(ws, q, b + hi + 1, blk, blk - 2);
    u128 over = 0;
    for (i64 d = 0; d < blk; ++d) over += static_cast<u64>((static_cast<u128>(q[d]) * b[hi + blk - d]) >> 64);
    const u64 o0 = static_cast<u64>(over), o1 = static_cast<u64>(over >> 64);
    const u64 t1 = ws[blk - 1];
    ws[blk - 1] = t1 - o0;
    W::sub_1(ws, ws, blk - 1, o1 + (t1 < o0 ? 1 : 0));
    carry_up(res, s + hi - 1, W::add_n(res + s + hi, res + s + hi, ws, blk));
  } else {
    for (i64 d = 0; d + 1 < m; ++d) {
      carry_up(res, s + d + hi, W::addmul_1(res + s + d + hi + 1, b + hi + 1, m - 1 - d, q[d]));
    }
  }
  const u64 *x = q;
  if (m < blk) {  // digits of 0 below the block's end add nothing
    words::copy(qpad, q, m);
    words::fill(qpad + m, blk - m, 0);
    x = qpad;
  }
  for (i64 j = hi; j >= win;) {  // pieces of the rectangle from the bottom
    const i64 w = std::min(blk, j - win + 1), first = j - w + 1;
    const u64 *y = b + first;
    if (16 * w <= 9 * blk) {  // a narrow piece: by rows of its width
      W::mul_basecase(ws, y, w, x, blk);
    } else {
      if (w < blk) {  // zeros after the piece's words: its product moved up by the missing words
        words::copy(ws + kPieceWorkspace, y, w);
        words::fill(ws + kPieceWorkspace + w, blk - w, 0);
        y = ws + kPieceWorkspace;
      }
      exact_product<W>(ws, x, y, blk);
    }
    // product word t at position p + t; the words past n + 2 are those of
    // padding digits, 0
    const i64 p = s + first - 1, len = std::min(blk + w, n + 3 - p);
    carry_up(res, p - 1, W::add_n(res + p, res + p, ws, len));
    j = first - 1;
  }
}

// Quotient words s, s+1, ... in one block; returns the next word's index.
template <class W>
i64 word_block(u64 *res, u64 *quo, const u64 *b, i64 s, i64 n, i64 blk, Estimate<W> &est, u64 *ws, u64 *qpad,
               i64 *uncertain) {
  const i64 last = s - 1 + blk + kDivGuardWords;
  u128 sum = 0;  // the block's digits so far
  for (i64 d = 0; d < blk; ++d) {
    const i64 i = s + d, kw = last - i;
    u64 *const rp = res + i;
    // a window of 2^64 times the cut divisor or more: the word is 2^64 - 1 or
    // 2^64, which the window cannot tell (as in a run of all-ones words)
    bool certain = !residual_reaches(rp - 1, b, kw);
    u64 q = 0;
    if (certain) [[likely]] {
      q = est(rp, true);
      rp[0] += q + W::addmul_1(rp + 1, b + 1, kw, q);
      while (residual_reaches(rp, b, kw)) {  // below 2^64 all through
        rp[0] += 1 + W::add_n(rp + 1, rp + 1, b + 1, kw);
        ++q;
      }
      sum += q;
      certain = window_at_least(rp, kw, sum);
      if (!certain) rp[0] -= q + W::submul_1(rp + 1, b + 1, kw, q);  // the window as before this word
    }
    if (!certain) [[unlikely]] {
      add_deferred<W>(res, quo + s, b, s, d, n, blk, ws, qpad);
      if (uncertain != nullptr) ++*uncertain;
      word_step<W>(res, quo, b, i, n + 2 - i, n, est);
      // a run of all-ones words goes on one by one: their windows tell nothing
      i64 next = i + 1;
      for (; next <= n + 1 && quo[next - 1] == kAllOnes; ++next) word_step<W>(res, quo, b, next, n + 2 - next, n, est);
      return next;
    }
    quo[i] = q;
  }
  add_deferred<W>(res, quo + s, b, s, blk, n, blk, ws, qpad);
  return s + blk;
}

// Quotient words from i on in blocks of k = kDivBlockDigits, then halves of
// it, while a block's rectangle is at least k words wide; returns the next
// word's index. Out of line, with the blocks' workspace.
template <class W>
[[gnu::noinline]] i64 word_blocks(u64 *res, u64 *quo, const u64 *b, i64 i, i64 n, Estimate<W> &est, i64 *uncertain) {
  u64 ws[kPieceWorkspace + kDivBlockDigits];
  u64 qpad[kDivBlockDigits];
  for (i64 k = kDivBlockDigits; k >= kDivLastBlockDigits; k /= 2) {
    while (i <= n + 4 - 3 * k - kDivGuardWords) i = word_block<W>(res, quo, b, i, n, k, est, ws, qpad, uncertain);
  }
  return i;
}

template <class W>
u64 float_div(u64 *c, const u64 *a, const u64 *b, i64 n, i64 block_words, i64 *uncertain) {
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

    Estimate<W> est(b, n);
    i64 i = 1;
    for (; i <= 2; ++i) word_step<W>(res, quo, b, i, n, n, est);
    if (n >= block_words) i = word_blocks<W>(res, quo, b, i, n, est, uncertain);
    for (; i <= n + 1; ++i) word_step<W>(res, quo, b, i, n + 2 - i, n, est);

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

u64 float_div_blocked_from(u64 *c, const u64 *a, const u64 *b, i64 n, i64 block_words, i64 *uncertain) {
  if (n < kMinPrecision) return 0;
  return LUMVAL_WITH_WORDS(float_div, c, a, b, n, block_words, uncertain);
}

}  // namespace lumval::detail

extern "C" uint64_t morvel_float_div(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  return LUMVAL_WITH_WORDS(detail::float_div, c, a, b, n, detail::kDivBlockWords, static_cast<i64 *>(nullptr));
}
