// Toom-3, Toom-4, Toom-6 and Toom-8 multiplication of two s-word integers,
// one level, on the stack. Internal to the library.
//
// Word vectors are stored most significant word first. X splits into three
// pieces, X = x2 * B^(2k) + x1 * B^k + x0 with B = 2^64, k = ceil(s/3), x1
// and x0 of k words and x2 of t = s - 2k words; Y the same. The product
// polynomial W(z) = w0 + w1 z + w2 z^2 + w3 z^3 + w4 z^4 is evaluated at
// 0, 1, -1, 2 and infinity by five sub-products:
//   v0 = x0 * y0, v1 = X(1) * Y(1), vm1 = X(-1) * Y(-1), v2 = X(2) * Y(2),
//   vinf = x2 * y2,
// the three middle ones of k + 1 words each (their top words are small), and
// interpolated with exact divisions by 2 and 3 only:
//   v2 = (v2 - vm1) / 3, vm1 = (v1 - vm1) / 2, v1 = v1 - v0,
//   v2 = (v2 - v1) / 2 - 2 vinf, v1 = v1 - vm1 - vinf, vm1 = vm1 - v2
// leaving w1 = vm1, w2 = v1, w3 = v2; every intermediate is a sum of the w's
// with nonnegative weights, so nothing goes below zero.
//
// Storage: the product's 2s words come first in ws, then
//   v1, vm1, v2 (2k + 2 words each), then the scratch of the sub-products.
// While the three middle products are formed, the product's own words hold
// the evaluations (4k + 4 words); v0 and vinf are formed after them, behind
// v2, and copied into place. A sub-product's result and its scratch start at
// the same word, so toom3_workspace_words(s) = 2s + max(4k + 4 + S(k + 1),
// 6k + 6 + max(S(k), S(t))), S being the sub-product's need.
//
// Toom-4 splits into four pieces, X = x3 B^(3k) + x2 B^(2k) + x1 B^k + x0
// with k = ceil(s/4) and x3 of t = s - 3k words, and evaluates at 0, 1, -1,
// 2, -2, 1/2 and infinity: seven sub-products, the five middle ones of k + 1
// words (X(1/2) scaled by 8, so that 64 W(1/2) is an integer). The
// interpolation splits the values at +-1 and +-2 into even and odd parts and
// divides exactly by 2, 3 and 45 (15 and 3); again every intermediate is a sum of the
// w's with nonnegative weights. Storage as for Toom-3, with five vectors of
// 2k + 2 words behind the product and, while the middle products are formed,
// three evaluations of k + 1 words per operand in the product's words:
// toom4_workspace_words(s) = 2s + max(8k + 8 + S(k + 1), 10k + 10 +
// max(S(k), S(t))).
#pragma once

#include <bit>

#include "kernels/products/toom_steps.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"

namespace lumval::detail::toom {

// Words of the three pieces of an s-word operand: k for the two low ones, t
// for the top one. Toom-3 needs t >= 2 (s >= 8 always gives it).
struct Split {
  i64 k, t;
};
constexpr Split split3(i64 s) {
  const i64 k = (s + 2) / 3;
  return Split{k, s - 2 * k};
}

// r (len words) += v (m words) with v's last word on r's word len - 1 - j
// (weight B^j), the carry running on toward r[0]. Words of v above r's word 0
// are zero and skipped.
template <class W>
LUMVAL_ALWAYS_INLINE void add_at(u64 *r, i64 len, i64 j, const u64 *v, i64 m) {
  i64 pos = len - j - m;
  if (pos < 0) {
    v -= pos;
    m += pos;
    pos = 0;
  }
  W::add_1(r, r, pos, W::add_n(r + pos, r + pos, v, m));
}
// r (len words) -= v (m <= len words) at its last word, the borrow running on
// toward r[0].
template <class W>
LUMVAL_ALWAYS_INLINE void sub_low(u64 *r, i64 len, const u64 *v, i64 m) {
  const i64 pos = len - m;
  W::sub_1(r, r, pos, W::sub_n(r + pos, r + pos, v, m));
}

// e[0 .. k] = x0 + x2, in one pass: the words of x0 above x2 take the carry.
template <class W>
void sum_outer(u64 *e, const u64 *x, Split p) {
  const u64 *const x0 = x + p.t + p.k;
  const i64 o = p.k - p.t;
  e[0] = W::add_1(e + 1, x0, o, W::add_n(e + 1 + o, x0 + o, x, p.t));
}
// d[0 .. k] = e + x1 = X(1).
template <class W>
void at_one(u64 *d, const u64 *e, const u64 *x, Split p) {
  d[0] = e[0] + W::add_n(d + 1, e + 1, x + p.t, p.k);
}
// d[0 .. k] = |e - x1| = |X(-1)|; all ones when X(-1) < 0.
template <class W>
u64 at_minus_one(u64 *d, const u64 *e, const u64 *x, Split p) {
  const u64 *const x1 = x + p.t;
  if (e[0] != 0 || W::cmp(e + 1, x1, p.k) >= 0) {
    d[0] = e[0] - W::sub_n(d + 1, e + 1, x1, p.k);
    return 0;
  }
  d[0] = 0;
  W::sub_n(d + 1, x1, e + 1, p.k);
  return kAllOnes;
}
// d[0 .. k] = X(2) = x0 + 2 (x1 + 2 x2), in two passes.
template <class W>
void at_two(u64 *d, const u64 *x, Split p) {
  const u64 *const x1 = x + p.t, *const x0 = x1 + p.k;
  const i64 o = p.k - p.t;
  d[0] = W::add_1(d + 1, x1, o, W::addlsh_n(d + 1 + o, x1 + o, x, p.t, 1));
  d[0] = 2 * d[0] + W::addlsh_n(d + 1, x0, d + 1, p.k, 1);
}

// r[0 .. 2s-1] = the product from the coefficients w1 .. w(rows-1) at
// weights B^(ik), row(i) of len = 2k + 2 words each, with w0 (2k words) and
// the top coefficient (2t words) in place at r's ends and the words between
// not yet set. The even rows tile those words: their low 2k words are copied
// in and their top two added; the odd ones are added.
template <class W, class Row>
void recompose(u64 *r, i64 s, i64 k, int rows, Row row) {
  const i64 len = 2 * k + 2;
  for (int i = 2; i < rows; i += 2) words::copy(r + 2 * s - (i + 2) * k, row(i) + 2, 2 * k);
  for (int i = 2; i < rows; i += 2) add_at<W>(r, 2 * s, (i + 2) * k, row(i), 2);
  for (int i = 1; i < rows; i += 2) add_at<W>(r, 2 * s, i * k, row(i), len);
}

// Words of workspace toom3 needs for s-word operands, given the need of its
// sub-products.
template <class Need>
constexpr i64 toom3_workspace_words(i64 s, Need sub) {
  const Split p = split3(s);
  const i64 sk = sub(p.k), st = sub(p.t);  // not monotone where the method changes
  const i64 a = 4 * p.k + 4 + sub(p.k + 1), b = 6 * p.k + 6 + (sk > st ? sk : st);
  return 2 * s + (a > b ? a : b);
}

// ws[0 .. 2s-1] = x * y, s >= 8; Sub(ws', x', y', m) forms the sub-products
// (2m words at ws'[0 ..], its scratch behind them).
template <class W, void (*Sub)(u64 *, const u64 *, const u64 *, i64)>
void toom3(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  const Split p = split3(s);
  const i64 k = p.k, t = p.t, len = 2 * k + 2;
  u64 *const r = ws;
  u64 *const ex = r, *const ey = r + (k + 1), *const px = r + 2 * (k + 1), *const py = r + 3 * (k + 1);
  u64 *const v1 = ws + 2 * s, *const vm1 = v1 + len, *const v2 = vm1 + len, *const rest = v2 + len;

  // a square evaluates its one operand, and squares the values
  const bool sqr = x == y;
  const u64 *const qy = sqr ? px : py;
  sum_outer<W>(ex, x, p);
  at_one<W>(px, ex, x, p);
  if (!sqr) {
    sum_outer<W>(ey, y, p);
    at_one<W>(py, ey, y, p);
  }
  Sub(v1, px, qy, k + 1);
  u64 neg = at_minus_one<W>(px, ex, x, p);
  neg = sqr ? 0 : neg ^ at_minus_one<W>(py, ey, y, p);
  Sub(vm1, px, qy, k + 1);
  at_two<W>(px, x, p);
  if (!sqr) at_two<W>(py, y, p);
  Sub(v2, px, qy, k + 1);
  // v0 and vinf into their places in the product; the evaluations are done
  u64 *const v0 = r + 2 * s - 2 * k, *const vinf = r;
  Sub(rest, x + t + k, y + t + k, k);
  words::copy(v0, rest, 2 * k);
  Sub(rest, x, y, t);
  words::copy(vinf, rest, 2 * t);

  if (neg) {
    W::add_n(v2, v2, vm1, len);
    W::add_n(vm1, v1, vm1, len);
  } else {
    W::sub_n(v2, v2, vm1, len);
    W::sub_n(vm1, v1, vm1, len);
  }
  W::divexact_by3(v2, v2, len);    // w1 + w2 + 3 w3 + 5 w4
  W::rshift(vm1, vm1, len, 1);     // w1 + w3
  sub_low<W>(v1, len, v0, 2 * k);  // w1 + w2 + w3 + w4
  W::sub_n(v2, v2, v1, len);
  W::rshift(v2, v2, len, 1);  // w3 + 2 w4
  W::sub_n(v1, v1, vm1, len);
  sub_low<W>(v1, len, vinf, 2 * t);  // w2
  sub_low<W>(v2, len, vinf, 2 * t);
  sub_low<W>(v2, len, vinf, 2 * t);  // w3
  W::sub_n(vm1, vm1, v2, len);       // w1

  const u64 *const coefficients[] = {nullptr, vm1, v1, v2};
  recompose<W>(r, s, k, 4, [&coefficients](int i) { return coefficients[i]; });
}

// ---- Toom-4 -------------------------------------------------------------------

// Toom-4 needs 3 (k + 1) words of evaluations per operand within the
// product's 2s words: s >= 24 gives it.
inline constexpr i64 kToom4MinWords = 24;

constexpr Split split4(i64 s) {
  const i64 k = (s + 3) / 4;
  return Split{k, s - 3 * k};
}

// r (len words) -= c * v (m <= len words) at its last word, the borrow
// running on toward r[0].
template <class W>
LUMVAL_ALWAYS_INLINE void submul_low(u64 *r, i64 len, const u64 *v, i64 m, u64 c) {
  const i64 pos = len - m;
  W::sub_1(r, r, pos, W::submul_1(r + pos, v, m, c));
}

// d = |a - b| over n words; all ones when a < b.
template <class W>
u64 abs_diff(u64 *d, const u64 *a, const u64 *b, i64 n) {
  if (W::cmp(a, b, n) >= 0) {
    W::sub_n(d, a, b, n);
    return 0;
  }
  W::sub_n(d, b, a, n);
  return kAllOnes;
}

// The pieces of an operand, each of k words but x3 of t.
struct Pieces4 {
  const u64 *x3, *x2, *x1, *x0;
};
constexpr Pieces4 pieces4(const u64 *x, Split p) { return {x, x + p.t, x + p.t + p.k, x + p.t + 2 * p.k}; }

// a = x0 + x2 and b = x1 + x3 (k + 1 words each): X(+-1) = a +- b.
template <class W>
void parts_at_one(u64 *a, u64 *b, Pieces4 q, Split p) {
  a[0] = W::add_n(a + 1, q.x0, q.x2, p.k);
  b[0] = 0;
  words::copy(b + 1, q.x1, p.k);
  add_at<W>(b, p.k + 1, 0, q.x3, p.t);
}

// a = x0 + 4 x2 and b = 2 x1 + 8 x3 (k + 1 words each): X(+-2) = a +- b.
template <class W>
void parts_at_two(u64 *a, u64 *b, Pieces4 q, Split p) {
  a[0] = W::addlsh_n(a + 1, q.x0, q.x2, p.k, 2);
  b[0] = W::lshift(b + 1, q.x1, p.k, 1);
  const i64 o = 1 + p.k - p.t;
  W::add_1(b, b, o, W::addlsh_n(b + o, b + o, q.x3, p.t, 3));
}

// d = 8 X(1/2) = 8 x0 + 4 x1 + 2 x2 + x3 (k + 1 words), with a as scratch.
template <class W>
void at_half(u64 *d, u64 *a, Pieces4 q, Split p) {
  a[0] = W::addlsh_n(a + 1, q.x1, q.x0, p.k, 1);
  d[0] = W::lshift(d + 1, q.x2, p.k, 1);
  add_at<W>(d, p.k + 1, 0, q.x3, p.t);
  W::addlsh_n(d, d, a, p.k + 1, 2);
}

// Words of workspace toom4 needs for s-word operands, given the need of its
// sub-products.
template <class Need>
constexpr i64 toom4_workspace_words(i64 s, Need sub) {
  const Split p = split4(s);
  const i64 sk = sub(p.k), st = sub(p.t);
  const i64 a = 8 * p.k + 8 + sub(p.k + 1), b = 10 * p.k + 10 + (sk > st ? sk : st);
  return 2 * s + (a > b ? a : b);
}

// ws[0 .. 2s-1] = x * y, s >= kToom4MinWords; Sub as for toom3.
template <class W, void (*Sub)(u64 *, const u64 *, const u64 *, i64)>
void toom4(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  const Split p = split4(s);
  const i64 k = p.k, t = p.t, n1 = k + 1, len = 2 * k + 2;
  u64 *const r = ws;
  u64 *const ax = r, *const bx = ax + n1, *const px = bx + n1;
  u64 *const ay = px + n1, *const by = ay + n1, *const py = by + n1;
  u64 *const v1 = ws + 2 * s, *const vm1 = v1 + len, *const v2 = vm1 + len, *const vm2 = v2 + len;
  u64 *const vh = vm2 + len, *const rest = vh + len;
  const Pieces4 qx = pieces4(x, p), qy = pieces4(y, p);

  // a square evaluates its one operand, and squares the values (which are
  // never negative)
  const bool sqr = x == y;
  const u64 *const ey = sqr ? px : py;
  // the values at 1 and -1, then at 2 and -2, from the same two parts
  u64 neg[2];
  for (int point = 0; point < 2; ++point) {
    u64 *const vp = point == 0 ? v1 : v2;
    const auto parts = point == 0 ? parts_at_one<W> : parts_at_two<W>;
    parts(ax, bx, qx, p);
    W::add_n(px, ax, bx, n1);
    if (!sqr) {
      parts(ay, by, qy, p);
      W::add_n(py, ay, by, n1);
    }
    Sub(vp, px, ey, n1);
    neg[point] = abs_diff<W>(px, ax, bx, n1);
    neg[point] = sqr ? 0 : neg[point] ^ abs_diff<W>(py, ay, by, n1);
    Sub(vp + len, px, ey, n1);
  }
  at_half<W>(px, ax, qx, p);
  if (!sqr) at_half<W>(py, ay, qy, p);
  Sub(vh, px, ey, n1);
  // v0 and vinf into their places in the product; the evaluations are done
  u64 *const v0 = r + 2 * s - 2 * k, *const vinf = r;
  Sub(rest, qx.x0, qy.x0, k);
  words::copy(v0, rest, 2 * k);
  Sub(rest, x, y, t);
  words::copy(vinf, rest, 2 * t);

  // even and odd parts: v1 = 2 E1, vm1 = 2 O1, v2 = 2 E2, vm2 = 4 O2
  if (neg[0]) {
    W::sum_diff_n(vm1, v1, v1, vm1, len);
  } else {
    W::sum_diff_n(v1, vm1, v1, vm1, len);
  }
  if (neg[1]) {
    W::sum_diff_n(vm2, v2, v2, vm2, len);
  } else {
    W::sum_diff_n(v2, vm2, v2, vm2, len);
  }
  W::rshift(v1, v1, len, 1);
  sub_low<W>(v1, len, v0, 2 * k);
  sub_low<W>(v1, len, vinf, 2 * t);  // w2 + w4
  submul_low<W>(v2, len, v0, 2 * k, 2);
  submul_low<W>(v2, len, vinf, 2 * t, 128);
  W::rshift(v2, v2, len, 3);  // w2 + 4 w4
  W::sub_n(v2, v2, v1, len);
  W::divexact_by3(v2, v2, len);  // w4
  W::sub_n(v1, v1, v2, len);     // w2
  W::rshift(vm1, vm1, len, 1);   // w1 + w3 + w5
  W::rshift(vm2, vm2, len, 2);   // w1 + 4 w3 + 16 w5
  W::sub_n(vm2, vm2, vm1, len);
  W::divexact_by3(vm2, vm2, len);  // w3 + 5 w5
  submul_low<W>(vh, len, v0, 2 * k, 64);
  sub_low<W>(vh, len, vinf, 2 * t);
  W::submul_1(vh, v1, len, 16);
  W::submul_1(vh, v2, len, 4);
  W::rshift(vh, vh, len, 1);  // 16 w1 + 4 w3 + w5
  W::addmul_1(vh, vm2, len, 12);
  W::submul_1(vh, vm1, len, 16);
  W::divexact_by_factor(vh, vh, len, 15);
  W::divexact_by3(vh, vh, len);  // w5
  W::submul_1(vm2, vh, len, 5);  // w3
  W::sub_n(vm1, vm1, vm2, len);
  W::sub_n(vm1, vm1, vh, len);  // w1

  const u64 *const coefficients[] = {nullptr, vm1, v1, vm2, v2, vh};
  recompose<W>(r, s, k, 6, [&coefficients](int i) { return coefficients[i]; });
}

// ---- Toom-6 and Toom-8 -------------------------------------------------------------
//
// Toom-r (r = 6 or 8) splits into r pieces, X = sum of x_i B^(ik), i = 0 ..
// r - 1, with k = ceil(s/r) and the top piece of t = s - (r-1) k words, and
// evaluates at 0, infinity, the pairs of points +-2^e and one more point 2^c
// of Plan<r> (toom_steps.h): 2r - 1 sub-products, all but the outer two of
// k + 1 words. A negative e stands for 2^e scaled to an integer: the pieces
// weighted 2^(-e (r-1-i)) rather than 2^(e i). The values at +a and -a of a
// pair turn in one pass into twice the even and twice the odd part of the
// product polynomial there, and the plan's steps (derived and checked by
// tools/generators/gen_toom_steps.py) solve those rows for the coefficients. The rows
// may go below zero on the way: they are held modulo B^(2k+2) as two's
// complement values, which every step keeps exact (the divisions are exact
// modulo B^(2k+2), the shifts carry the sign), and never exceed 2^126 times
// the largest coefficient.
//
// Storage as for Toom-4: the product's 2s words, then the 2r - 3 middle
// values (2k + 2 words each), then the scratch of the sub-products; the
// evaluations (three vectors of k + 1 words per operand) in the product's
// words while the middle products are formed.

// The Toom-r split: k = ceil(s/r), and the top piece's t words.
template <int R>
constexpr Split split_r(i64 s) {
  const i64 k = (s + R - 1) / R;
  return Split{k, s - (R - 1) * k};
}

// Toom-r needs a top piece of a word or more and 6 (k + 1) words of
// evaluations within the product's words, from r (r - 1) + 1 words on; and
// from r^2 + 3 words on its workspace stays within the engine's (the tests
// check it).
template <int R>
inline constexpr i64 kToomMinWords = i64{R} * R + 3;

// Words of workspace toom_r needs for s-word operands, given the need of
// its sub-products.
template <int R, class Need>
constexpr i64 toom_r_workspace_words(i64 s, Need sub) {
  const Split p = split_r<R>(s);
  const i64 len = 2 * p.k + 2, middle = 2 * R - 3, sk = sub(p.k), st = sub(p.t);
  const i64 a = (middle - 1) * len + sub(p.k + 1), b = middle * len + (sk > st ? sk : st);
  return 2 * s + (a > b ? a : b);
}

// d[0 .. k] += v (m <= k words) shifted left by sh bits (0 <= sh <= 63),
// v's last word on d's.
template <class W>
LUMVAL_ALWAYS_INLINE void add_shifted(u64 *d, i64 k, const u64 *v, i64 m, unsigned sh) {
  u64 *const at = d + 1 + k - m;
  const u64 out = sh == 0 ? W::add_n(at, at, v, m) : W::addlsh_n(at, at, v, m, sh);
  W::add_1(d, d, 1 + k - m, out);
}

// d[0 .. k] = the sum of the pieces i = first, first + step, ... < R of
// the operand x, each weighted by its power of 2^e (scaled for e < 0).
template <class W, int R>
void weighted_sum(u64 *d, const u64 *x, Split p, int e, int first, int step) {
  const auto shift = [e](int i) { return static_cast<unsigned>(e >= 0 ? e * i : -e * (R - 1 - i)); };
  const auto piece = [x, p](int i) { return x + p.t + (R - 2 - i) * p.k; };  // below the top one
  const unsigned sh = shift(first);
  if (sh == 0) {
    d[0] = 0;
    words::copy(d + 1, piece(first), p.k);
  } else {
    d[0] = W::lshift(d + 1, piece(first), p.k, sh);
  }
  for (int i = first + step; i < R; i += step) {
    if (i == R - 1) {
      add_shifted<W>(d, p.k, x, p.t, shift(i));
    } else {
      add_shifted<W>(d, p.k, piece(i), p.k, shift(i));
    }
  }
}

// v (n words, two's complement) = -v.
template <class W>
void negate(u64 *v, i64 n) {
  for (i64 i = 0; i < n; ++i) v[i] = ~v[i];
  W::add_1(v, v, n, 1);
}

// v (n words, two's complement) /= d, exactly: the odd part of d, then an
// arithmetic shift by its power of two.
template <class W>
void divide_exact(u64 *v, i64 n, i64 d) {
  if (d < 0) {
    negate<W>(v, n);
    d = -d;
  }
  const unsigned tz = static_cast<unsigned>(std::countr_zero(static_cast<u64>(d)));
  const u64 odd = static_cast<u64>(d) >> tz;
  if (odd == 3) {
    W::divexact_by3(v, v, n);
  } else if (odd > 1 && kAllOnes % odd == 0) {
    W::divexact_by_factor(v, v, n, odd);
  } else if (odd > 1) {
    W::divexact_by_odd(v, v, n, odd);
  }
  if (tz != 0) W::rshift(v, v, n, tz, v[0] >> 63 ? kAllOnes : 0);
}

// ws[0 .. 2s-1] = x * y, s >= kToomMinWords<R>; Sub as for toom3.
template <class W, int R, void (*Sub)(u64 *, const u64 *, const u64 *, i64)>
void toom_r(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  using P = Plan<R>;
  constexpr int kPairs = static_cast<int>(sizeof(P::kPairs) / sizeof(P::kPairs[0]));
  static_assert(2 * kPairs + 1 == 2 * R - 3, "the plan has the points of Toom-r");
  const Split p = split_r<R>(s);
  const i64 k = p.k, t = p.t, n1 = k + 1, len = 2 * k + 2;
  u64 *const r = ws;
  u64 *const ax = r, *const bx = ax + n1, *const px = bx + n1;
  u64 *const ay = px + n1, *const by = ay + n1, *const py = by + n1;
  u64 *const rows = ws + 2 * s, *const rest = rows + (2 * R - 3) * len;
  const auto row = [rows, len](int i) { return rows + i * len; };

  // a square evaluates its one operand, and squares the values
  const bool sqr = x == y;
  const u64 *const ey = sqr ? px : py;
  u64 neg[kPairs];
  for (int j = 0; j < kPairs; ++j) {
    const int e = P::kPairs[j];
    weighted_sum<W, R>(ax, x, p, e, 0, 2);
    weighted_sum<W, R>(bx, x, p, e, 1, 2);
    W::add_n(px, ax, bx, n1);
    if (!sqr) {
      weighted_sum<W, R>(ay, y, p, e, 0, 2);
      weighted_sum<W, R>(by, y, p, e, 1, 2);
      W::add_n(py, ay, by, n1);
    }
    Sub(row(2 * j), px, ey, n1);
    neg[j] = abs_diff<W>(px, ax, bx, n1);
    neg[j] = sqr ? 0 : neg[j] ^ abs_diff<W>(py, ay, by, n1);
    Sub(row(2 * j + 1), px, ey, n1);
  }
  weighted_sum<W, R>(px, x, p, P::kSingle, 0, 1);
  if (!sqr) weighted_sum<W, R>(py, y, p, P::kSingle, 0, 1);
  Sub(row(2 * kPairs), px, ey, n1);
  // v0 and vinf into their places in the product; the evaluations are done
  u64 *const v0 = r + 2 * s - 2 * k, *const vinf = r;
  Sub(rest, x + t + (R - 2) * k, y + t + (R - 2) * k, k);
  words::copy(v0, rest, 2 * k);
  Sub(rest, x, y, t);
  words::copy(vinf, rest, 2 * t);

  // twice the even and twice the odd part at each pair
  for (int j = 0; j < kPairs; ++j) {
    u64 *const even = row(2 * j), *const odd = row(2 * j + 1);
    if (neg[j]) {
      W::sum_diff_n(odd, even, even, odd, len);
    } else {
      W::sum_diff_n(even, odd, even, odd, len);
    }
  }
  for (const Step &st : P::kSteps) {
    u64 *const v = row(st.row);
    switch (st.op) {
      case Op::kDiv:
        divide_exact<W>(v, len, st.c);
        break;
      case Op::kLow:
        if (st.src == 0) {
          submul_low<W>(v, len, v0, 2 * k, static_cast<u64>(st.c));
        } else {
          submul_low<W>(v, len, vinf, 2 * t, static_cast<u64>(st.c));
        }
        break;
      case Op::kMul:
        W::mul_1(v, v, len, static_cast<u64>(st.c));
        break;
      case Op::kSubMul:
        if (st.c == 1) {
          W::sub_n(v, v, row(st.src), len);
        } else if (st.c == -1) {
          W::add_n(v, v, row(st.src), len);
        } else if (st.c > 0) {
          W::submul_1(v, row(st.src), len, static_cast<u64>(st.c));
        } else {
          W::addmul_1(v, row(st.src), len, static_cast<u64>(-st.c));
        }
        break;
    }
  }

  recompose<W>(r, s, k, 2 * R - 2, [&row](int i) { return row(P::kRowOf[i]); });
}

}  // namespace lumval::detail::toom
