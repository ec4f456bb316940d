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
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

using words::any_nonzero;

// The guard word all ones is reserved for the estimating kernels.
inline u64 guard_out(u64 g) { return g == kAllOnes ? kAllOnes - 1 : g; }

// 1 when any of y[lo..hi] is nonzero (an empty range gives 0).
inline u64 any_set(const u64 *y, i64 lo, i64 hi) { return any_nonzero(y + lo, hi - lo + 1) ? 1 : 0; }

// c[1..k] = x[1..k] unless c is x.
inline void copy_head(u64 *c, const u64 *x, i64 k) {
  if (c != x) words::copy(c + 1, x + 1, k);
}

// 1, 0 or -1 as |a| > |b|, |a| = |b|, |a| < |b| (exponent fields fa, fb).
template <class W>
LUMVAL_ALWAYS_INLINE int compare_magnitudes(const u64 *a, const u64 *b, u64 fa, u64 fb, i64 n) {
  if (fa != fb) return fa > fb ? 1 : -1;
  return W::cmp(a + 1, b + 1, n);
}

// The mantissa words of c followed by g form one bit string whose leading one
// was cleared. Shift it left until its leading one stands in front of word 1;
// returns the shift.
template <class W>
[[gnu::noinline]] u64 normalise(u64 *c, i64 n, u64 &g) {
  u64 *const m = c + 1;  // the mantissa words, m[0 .. n-1]
  if (m[0] & kHalf) {    // the usual case after a borrow: one bit
    W::lshift(m, m, n, 1, g);
    g <<= 1;
    return 1;
  }
  const i64 j = std::find_if(m, m + n, [](u64 w) { return w != 0; }) - m;
  const u64 lead = j < n ? m[j] : g;  // g is nonzero when all words are 0
  const u64 shift = 64 * static_cast<u64>(j + 1) - static_cast<u64>(top_bit(lead));
  const i64 ws = static_cast<i64>(shift >> 6);
  const unsigned bs = static_cast<unsigned>(shift & 63);
  if (ws == 0) {
    W::lshift(m, m, n, bs, g);
    g <<= bs;
    return shift;
  }
  // whole words move up: g's bits follow the words that stay, then zeros
  const i64 kept = n - ws;
  if (bs == 0) {
    words::copy(m, m + ws, kept);
  } else if (kept > 0) {
    W::lshift(m, m + ws, kept, bs, g);
  }
  m[kept] = bs == 0 ? g : g << bs;
  words::fill(m + kept + 1, n - kept - 1, 0);
  g = 0;
  return shift;
}

// c[w+1] = x[w+1] + v + cy with a 64-bit v; returns the carry.
inline u64 add_word(u64 *c, const u64 *x, i64 k, u64 v, u64 cy) {
  const u128 t = static_cast<u128>(x[k]) + v + cy;
  c[k] = static_cast<u64>(t);
  return static_cast<u64>(t >> 64);
}

// c[k] = x[k] - v - br; returns the borrow.
inline u64 sub_word(u64 *c, const u64 *x, i64 k, u64 v, u64 br) {
  const u128 t = static_cast<u128>(x[k]) - v - br;
  c[k] = static_cast<u64>(t);
  return static_cast<u64>(t >> 64) & 1u;
}

// |X| + |Y'| with E_X - E_Y = d >= 1; X strictly larger in magnitude.
template <class W>
LUMVAL_ALWAYS_INLINE u64 add_aligned(u64 *c, const u64 *x, const u64 *y, i64 n, u64 ex, u64 d, u64 sign) {
  const u64 n64 = 64 * static_cast<u64>(n);
  u64 g;
  u64 cy = 0;
  if (d <= n64) {
    const i64 w = static_cast<i64>(d >> 6);
    const unsigned s = static_cast<unsigned>(d & 63);
    if (s == 0) {  // w >= 1: Y's leading one is bit 0 of word w
      g = y[n + 1 - w] | any_set(y, n + 2 - w, n);
      // c[k] = x[k] + y[k-w] for k = n .. w+1, then Y's leading one at word w
      cy = W::add_n(c + w + 1, x + w + 1, y + 1, n - w);
      cy = W::add_1(c + 1, x + 1, w, 1 + cy);
    } else {
      const unsigned ls = 64 - s;
      // w = 0: the last s bits of Y, exact; w >= 1: only the top s bits are
      // kept, everything below them folds into bit 0
      g = w == 0 ? y[n] << ls : (y[n - w] << ls) | any_set(y, n - w + 1, n);
      // c[k] = x[k] + (y[k-w] >> s | y[k-w-1] << ls) for k = n .. w+2
      cy = W::add_rsh_n(c + w + 2, x + w + 2, y + 2, n - w - 1, s, 0);
      cy = add_word(c, x, w + 1, (1ull << ls) | (y[1] >> s), cy);  // y's leading one
      cy = W::add_1(c + 1, x + 1, w, cy);
    }
    if (cy) {  // integer part 2: one bit right, the bit leaving g stays sticky
      g = W::rshift(c + 1, c + 1, n, 1, 0) | (g >> 1) | (g & 1);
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
template <class W>
LUMVAL_ALWAYS_INLINE u64 add_equal_exponents(u64 *c, const u64 *x, const u64 *y, i64 n, u64 ex, u64 sign) {
  const u64 cy = W::add_n(c + 1, x + 1, y + 1, n);
  const u64 g = W::rshift(c + 1, c + 1, n, 1, cy);
  if (ex == kExpMask) {
    c[0] = sign | kExpMask;
    return 0;
  }
  c[0] = sign | (ex + 1);
  return g;
}

// |X| - |Y'| with E_X - E_Y = d; X strictly larger in magnitude.
template <class W>
LUMVAL_ALWAYS_INLINE u64 sub_aligned(u64 *c, const u64 *x, const u64 *y, i64 n, u64 ex, u64 d, u64 sign) {
  const u64 n64 = 64 * static_cast<u64>(n);
  u64 g;
  u64 br = 0;
  if (d <= n64) {
    if (d == 0) {  // the leading ones cancel; the difference is exact
      g = 0;
      W::sub_n(c + 1, x + 1, y + 1, n);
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
        br = W::sub_nc(c + w + 1, x + w + 1, y + 1, n - w, br);
        br = W::sub_1(c + 1, x + 1, w, 1 + br);
      } else {
        br = W::sub_rsh_n(c + w + 2, x + w + 2, y + 2, n - w - 1, s, br);
        br = sub_word(c, x, w + 1, (1ull << (64 - s)) | (y[1] >> s), br);
        br = W::sub_1(c + 1, x + 1, w, br);
      }
    }
    if (br) {  // X's leading one is gone
      const u64 shift = normalise<W>(c, n, g);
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
    if (W::sub_1(c + 1, x + 1, n, 1)) {  // X's mantissa was all zeros: all ones now, one bit left
      c[n] = (kAllOnes << 1) | (g >> 63);
      g <<= 1;
      --ex;
    }
  }
  c[0] = sign | ex;
  return guard_out(g);
}

// The special operands of an addition: a zero operand gives the other one
// (a is tested first, so 0 + y is y's words, signed as y). True when settled.
LUMVAL_ALWAYS_INLINE bool add_special(u64 *c, const u64 *a, const u64 *b, u64 ea, u64 eb, i64 n) {
  if (is_zero(ea)) {
    copy_head(c, b, n);
    c[0] = eb;
    return true;
  }
  if (is_zero(eb)) {
    copy_head(c, a, n);
    c[0] = ea;
    return true;
  }
  return false;
}

template <class W>
LUMVAL_ALWAYS_INLINE u64 add_or_sub(u64 *c, const u64 *a, const u64 *b, i64 n, u64 flip) {
  const u64 ea = a[0];
  const u64 eb = b[0] ^ flip;
  if (add_special(c, a, b, ea, eb, n)) return 0;
  const u64 fa = exp_field(ea);
  const u64 fb = exp_field(eb);
  const bool subtract = sign_of(ea ^ eb) != 0;
  const int cmp = compare_magnitudes<W>(a, b, fa, fb, n);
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
  if (subtract) return sub_aligned<W>(c, x, y, n, ex, d, sign);
  if (d == 0) return add_equal_exponents<W>(c, x, y, n, ex, sign);
  return add_aligned<W>(c, x, y, n, ex, d, sign);
}

inline u64 add_or_sub(u64 *c, const u64 *a, const u64 *b, i64 n, u64 flip) {
  if (n < kMinPrecision) return 0;  // nothing is read or written
  return LUMVAL_WITH_WORDS(add_or_sub, c, a, b, n, flip);
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  return lumval::detail::add_or_sub(c, a, b, n, 0);
}

extern "C" uint64_t morvel_float_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  return lumval::detail::add_or_sub(c, a, b, n, lumval::kSign);
}
