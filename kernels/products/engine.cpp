// The Karatsuba product engine and the high-half product.
#include "kernels/products/engine.h"

#include <utility>

#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"

namespace lumval::detail {

namespace {

// ---- the Karatsuba engine -------------------------------------------------

struct Frame {
  const u64 *x;
  const u64 *y;
  u64 *d;
  i64 h;
  i64 l;
  u64 sign;  // all ones when M is to be added, 0 when subtracted
};

// Writes |hi - lo| of one operand into dst (h words) and returns all ones when
// lo > hi. For l < h the low half stands one word short, against hi's top
// word: when that word is nonzero hi is the larger.
template <class W>
u64 half_difference(u64 *dst, const u64 *x, i64 h, i64 l) {
  const u64 *hi = x;
  const u64 *const lo = x + h;
  if (l < h) {
    if (hi[0] != 0) {
      dst[0] = hi[0] - W::sub_n(dst + 1, hi + 1, lo, l);
      return 0;
    }
    dst[0] = 0;
    ++dst;
    ++hi;
  }
  if (W::cmp(hi, lo, l) >= 0) {
    W::sub_n(dst, hi, lo, l);
    return 0;
  }
  W::sub_n(dst, lo, hi, l);
  return kAllOnes;
}

// d[0 .. i] += c, a small signed carry at word i, running on toward d[0]
// (modulo the words of d: the sum it belongs to fits them).
template <class W>
LUMVAL_ALWAYS_INLINE void add_signed_at(u64 *d, i64 i, i64 c) {
  if (c > 0) {
    W::add_1(d, d, i + 1, static_cast<u64>(c));
  } else if (c < 0) {
    W::sub_1(d, d, i + 1, static_cast<u64>(-c));
  }
}

// D[0 .. 2s-1] = P1 * 2^(128l) + (P1 + P2 -/+ M) * 2^(64l) + P2.
//
// With b = 2^(64l) and each of P1, P2, M split at b into a high and a low
// part (P1hi and Mhi of 2h - l words, the others of l), the sum is
//   P1hi b^3 + (t + P1hi -/+ Mhi) b^2 + (t + P2lo -/+ Mlo) b + P2lo
// with t = P1lo + P2hi: t is formed once, over P2hi, and each middle part in
// one two-chain pass, the high one over P1lo and the low one over t. For
// l < h the high middle part has two words more than t; they are added
// apart. The carries come last, each added modulo 2^(128s): the sum fits.
template <class W>
void combine(const Frame &f) {
  u64 *const d = f.d;
  const i64 h = f.h, l = f.l, e = 2 * (h - l);
  u64 *const p1lo = d + 2 * h - l;
  u64 *const t = d + 2 * h;
  const u64 *const p2lo = t + l;
  const u64 *const m = d + 4 * h;
  const bool add = f.sign != 0;
  const i64 ct = static_cast<i64>(W::add_n(t, p1lo, t, l));
  const u64 c2 = add ? W::add_add_n(p1lo, t, d + e, m + e, l) : W::add_sub_n(p1lo, t, d + e, m + e, l);
  // the top two words of P1hi -/+ Mhi neither carry nor borrow: M is
  // subtracted when both differences have one sign, and then M <= P1 or
  // (both negative) M < 2^(128l); it is added when one hi half is below
  // 2^(64l), and then P1 + M < 2^(128h)
  u64 top[2] = {0, 0};
  if (e != 0 && add) W::add_n(top, d, m, 2);
  if (e != 0 && !add) W::sub_n(top, d, m, 2);
  const u64 c1 = add ? W::add_add_n(t, t, p2lo, m + 2 * h - l, l) : W::add_sub_n(t, t, p2lo, m + 2 * h - l, l);
  if (e != 0) W::add_1(d, d, l, W::add_n(d + l, d + l, top, 2));
  add_signed_at<W>(d, 2 * h - l - 1, static_cast<i64>(c2) + ct);
  add_signed_at<W>(d, 2 * h - 1, static_cast<i64>(c1) + ct);
}

// The differences of a level whose P1 and P2 are done: |Xhi - Xlo| into
// D[12h ..] and |Yhi - Ylo| into D[13h ..], the sign flag into f.sign; a
// square has one difference, and M = its square is subtracted. Returns the
// operands of M.
template <class W>
std::pair<const u64 *, const u64 *> differences(Frame &f) {
  u64 *const dx = f.d + 12 * f.h;
  f.sign = half_difference<W>(dx, f.x, f.h, f.l);
  if (f.x == f.y) {
    f.sign = 0;
    return {dx, dx};
  }
  u64 *const dy = f.d + 13 * f.h;
  f.sign ^= half_difference<W>(dy, f.y, f.h, f.l);
  return {dx, dy};
}

// d[0 .. 2t-1] = x * y by the schoolbook rows (a square by its own).
template <class W>
LUMVAL_ALWAYS_INLINE void schoolbook(u64 *d, const u64 *x, const u64 *y, i64 t) {
  if (x == y) {
    W::sqr_basecase(d, x, t);
  } else {
    W::mul_basecase(d, x, t, y, t);
  }
}

// The base case of a piece of t <= kEngineBaseWords words into D: the
// schoolbook product, or from kBaseSplitWords words (kBaseSplitSquareWords
// for a square; kBaseSplitRowsWords and kBaseSplitRowsSquareWords where the
// schoolbook products run on the rows) one Karatsuba step over schoolbook
// halves, with the words and the layout of the level it would otherwise be
// (D[0 .. 14 ceil(t/2) - 1]). Same words, fewer word products.
template <class W>
void base_case(u64 *d, const u64 *x, const u64 *y, i64 t) {
  const bool ifma = words::ifma_path();
  const i64 split = x == y ? (ifma ? kBaseSplitSquareWords : kBaseSplitRowsSquareWords)
                           : (ifma ? kBaseSplitWords : kBaseSplitRowsWords);
  if (t < split) {
    schoolbook<W>(d, x, y, t);
    return;
  }
  Frame f{x, y, d, (t + 1) / 2, t / 2, 0};
  schoolbook<W>(d, x, y, f.h);
  schoolbook<W>(d + 2 * f.h, x + f.h, y + f.h, f.l);
  const auto [dx, dy] = differences<W>(f);
  schoolbook<W>(d + 4 * f.h, dx, dy, f.h);
  combine<W>(f);
}

template <class W>
void engine(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  Frame frames[kEngineMaxLevels];
  int depth = 0;
  u64 state = 0;

  // the sub-product to start next
  const u64 *sx = x;
  const u64 *sy = y;
  u64 *sd = ws;
  i64 st = s;
  bool split = true;  // the top level is split whatever its size

  for (;;) {
    if (split || st > kEngineBaseWords) {
      // enter a level: remember it and start P1 = Xhi * Yhi into D
      split = false;
      const i64 h = (st + 1) / 2, l = st / 2;
      frames[depth++] = Frame{sx, sy, sd, h, l, 0};
      state = (state << 2) | 1u;
      st = h;
      continue;
    }
    base_case<W>(sd, sx, sy, st);
    // completions, as far as they reach
    for (;;) {
      Frame f = frames[--depth];
      const u64 digit = state & 3u;
      state >>= 2;
      if (digit == 1) {  // P1 done: P2 = Xlo * Ylo into D + 2h
        frames[depth++] = f;
        state = (state << 2) | 2u;
        sx = f.x + f.h;
        sy = f.y + f.h;
        sd = f.d + 2 * f.h;
        st = f.l;
        break;
      }
      if (digit == 2) {  // P2 done: the differences, then M into D + 4h
        const auto [dx, dy] = differences<W>(f);
        frames[depth++] = f;
        state = (state << 2) | 3u;
        sx = dx;
        sy = dy;
        sd = f.d + 4 * f.h;
        st = f.h;
        break;
      }
      combine<W>(f);  // M done
      if (state == 0) return;
    }
  }
}

// ---- Toom-3, -4, -6 and -8 above the engine -------------------------------------------

template <class W>
void engine_or_word(u64 *ws, const u64 *x, const u64 *y, i64 s);

// The exact product with up to D levels of Toom left: the depth is a
// template argument, so the levels are distinct functions and nothing
// recurses.
template <class W, int D>
void exact(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  if constexpr (D > 0) {
    const bool sqr = x == y;
    if (s >= (sqr ? kToom8SquareWords : kToom8Words)) {
      toom::toom_r<W, 8, exact<W, D - 1>>(ws, x, y, s);
      return;
    }
    if (s >= (sqr ? kToom6SquareWords : kToom6Words)) {
      toom::toom_r<W, 6, exact<W, D - 1>>(ws, x, y, s);
      return;
    }
    if (s >= kToom4Words) {
      toom::toom4<W, exact<W, D - 1>>(ws, x, y, s);
      return;
    }
    if (s >= kToom3Words) {
      toom::toom3<W, exact<W, D - 1>>(ws, x, y, s);
      return;
    }
  }
  engine_or_word<W>(ws, x, y, s);
}

// ---- the high-half product -------------------------------------------------
//
// Triangles of up to kFixedKernelWords columns are summed by the unrolled
// column code; larger ones are split into a rectangle and two triangles of
// about half the size or, from kMuldersWords columns, into the exact product
// of a square block of the leading words, less what it holds below the sum,
// and two smaller triangles. Rectangles with an operand longer than
// kRectangleWords are summed from blocks of at most that many words, so that
// the scratch stays bounded whatever n (no rectangle of up to 1023 columns
// needs blocks).

// The unrolled column code on operands of K + 1 words, for column K.
template <class W>
struct HalfLeaf {
  template <int K>
  struct Size {
    static void run(u64 *t, const u64 *x, const u64 *y) { words::half_fixed<K + 1, K, W>(t, x, y); }
  };
};

// Adds p[0 .. len-1] to r[o .. o+len-1], the carry running on toward r[0]
// (the sums of the high-half product never carry out of r[0]).
template <class W>
void add_at(u64 *r, i64 o, const u64 *p, i64 len) {
  W::add_1(r, r, o, W::add_n(r + o, r + o, p, len));
}

// r[0 .. k+1] = the high-half sum of x[0 .. nx-1] and y[0 .. ny-1] for
// k + 1 <= kFixedKernelWords and nx, ny <= k + 2: the unrolled code on k + 1
// words of each operand, a shorter one widened with zeros at its end; then
// the column k + 1 pairs with word k + 1.
template <class W>
LUMVAL_ALWAYS_INLINE void small_triangle(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny, i64 k) {
  static constexpr auto kLeaves = words::kFixedTable<HalfLeaf<W>::template Size, 0, kFixedKernelWords - 1>;
  u64 xs[kFixedKernelWords], ys[kFixedKernelWords];
  const u64 *px = x, *py = y;
  if (nx <= k) {
    words::copy(xs, x, nx);
    words::fill(xs + nx, k + 1 - nx, 0);
    px = xs;
  }
  if (ny <= k) {
    words::copy(ys, y, ny);
    words::fill(ys + ny, k + 1 - ny, 0);
    py = ys;
  }
  kLeaves[static_cast<size_t>(k)](r, px, py);
  u64 hi;
  if (nx == k + 2) {
    mul_wide(x[k + 1], y[0], hi);
    W::add_1(r, r, k + 2, hi);
  }
  if (ny == k + 2) {
    mul_wide(x[0], y[k + 1], hi);
    W::add_1(r, r, k + 2, hi);
  }
}

// r[o .. o+nx+ny-1] = x * y; with Add, r[0 .. o+nx+ny-1] += x * y at those
// words instead, the carry running on toward r[0].
template <class W, bool Add>
void rectangle(u64 *r, i64 o, const u64 *x, i64 nx, const u64 *y, i64 ny) {
  const i64 s = nx > ny ? nx : ny;
  if (s > kRectangleWords) {
    if constexpr (!Add) words::fill(r + o, nx + ny, 0);
    // blocks of about equal length along each operand; the product of
    // x[i ..] and y[j ..] lands on r[o + i + j ..]
    const auto block = [](i64 m) {
      const i64 count = (m + kRectangleWords - 1) / kRectangleWords;
      return (m + count - 1) / count;
    };
    const i64 bx = block(nx), by = block(ny);
    for (i64 i = 0; i < nx; i += bx) {
      for (i64 j = 0; j < ny; j += by) {
        rectangle<W, true>(r, o + i + j, x + i, nx - i < bx ? nx - i : bx, y + j, ny - j < by ? ny - j : by);
      }
    }
    return;
  }
  if (s <= kEngineBaseWords) {
    u64 p[Add ? 2 * kEngineBaseWords : 1];
    u64 *const dst = Add ? p : r + o;
    if (x == y && nx == ny) {
      W::sqr_basecase(dst, x, nx);
    } else {
      W::mul_basecase(dst, x, nx, y, ny);
    }
    if constexpr (Add) add_at<W>(r, o, p, nx + ny);
    return;
  }
  // the engine's workspace, followed by the shorter operand widened to s
  // words with leading zeros when the lengths differ; the product's top
  // 2s - (nx + ny) words are then zero
  const i64 wsw = exact_workspace_words(s);
  u64 ws[wsw + (nx != ny ? s : 0)];
  const u64 *px = x, *py = y;
  if (nx != ny) {
    const i64 m = nx < ny ? nx : ny;
    const u64 *const src = nx < ny ? x : y;
    u64 *const wide = ws + wsw;
    words::fill(wide, s - m, 0);
    words::copy(wide + s - m, src, m);
    (nx < ny ? px : py) = wide;
  }
  exact<W, kToomLevels>(ws, px, py, s);
  const u64 *const p = ws + (2 * s - (nx + ny));
  if constexpr (Add) {
    add_at<W>(r, o, p, nx + ny);
  } else {
    words::copy(r + o, p, nx + ny);
  }
}

// The carry into word k + 1 of the exact product ws[0 .. 2p-1] of
// x[0 .. p-1] and y[0 .. p-1] from the parts that the high-half sum leaves
// out: the pairs i + j >= k + 2 and the low words of those with
// i + j = k + 1 (2p >= k + 2). Written P = S * 2^(64m) + L with
// m = 2p - k - 2, S is the block's share of the high-half sum and L >= 0 the
// parts left out, each at its own word; P's top k + 2 words hold S + c with
// c = floor(L / 2^(64m)) < 2p. As 2^64 = 1 modulo 2^64 - 1, L is congruent to
// the sum of its parts word by word, and c = L - (P mod 2^(64m)) modulo
// 2^64 - 1, which fixes c since it lies below 2^64 - 1. O(p) word products,
// in one sum of words modulo 2^64 - 1 (each word w of P mod 2^(64m) enters
// as ~w = 2^64 - 1 - w).
inline u64 block_excess(const u64 *ws, const u64 *x, const u64 *y, i64 p, i64 k) {
  // the sum as carries * 2^64 + sum, each carry worth 1 modulo 2^64 - 1
  u64 sum = 0, carries = 0;
  const auto add = [&sum, &carries](u64 v) {
    sum += v;
    carries += sum < v ? 1 : 0;
  };
  // the low words of column k + 1, x[i] * y[k + 1 - i] for i = k + 2 - p ..
  // p - 1, and the words below the cut
  const u64 *const xc = x + (k + 2 - p);
  const u64 *const yc = y + (p - 1);
  const u64 *const below = ws + (k + 2);
  u64 hi;
  for (i64 j = 0; j < 2 * p - k - 2; ++j) {
    add(mul_wide(xc[j], yc[-j], hi));
    add(~below[j]);
  }
  // the columns k + 2 .. 2p - 2: x[i] times the sum of y[k + 2 - i .. p - 1]
  u64 tail = 0;
  for (i64 i = k + 3 - p; i < p; ++i) {
    const u64 t = tail + y[k + 2 - i];
    tail = t + (t < tail ? 1 : 0);
    add(mul_wide(x[i], tail, hi));
    add(hi);
  }
  // c itself: the sum folded into one word, where 2^64 - 1 stands for 0
  const u64 c = sum + carries;
  const u64 folded = c + (c < sum ? 1 : 0);
  return folded == kAllOnes ? 0 : folded;
}

// r[o .. o+k+1] = the share of the high-half sum of the pairs i, j < p (see
// block_excess); with Add, r[0 .. o+k+1] += it instead, the carry running on
// toward r[0]. p <= kRectangleWords: its scratch is that of one rectangle.
template <class W, bool Add>
void square_block(u64 *r, i64 o, const u64 *x, const u64 *y, i64 p, i64 k) {
  u64 ws[exact_workspace_words(p)];
  if (p <= kEngineBaseWords) {  // one schoolbook product: the engine would split it
    schoolbook<W>(ws, x, y, p);
  } else {
    exact<W, kToomLevels>(ws, x, y, p);
  }
  W::sub_1(ws, ws, k + 2, block_excess(ws, x, y, p, k));
  if constexpr (Add) {
    add_at<W>(r, o, ws, k + 2);
  } else {
    words::copy(r + o, ws, k + 2);
  }
}

// Whether a block of p words can open the high-half sum of column bound k:
// it covers half the sum (2p >= k + 2), leaves a triangle (p <= k) and has
// the scratch of one rectangle.
constexpr bool block_fits(i64 k, i64 p) { return 2 * p >= k + 2 && p <= k && p <= kRectangleWords; }

// The block size p of the high-half sum for column bound k, of two operands
// or of one by itself: 0 for the split into halves below kMuldersWords
// (kMuldersSquareWords) columns, else share_words at the band's share where
// that block fits (else 0).
constexpr i64 block_words(i64 k, bool square = false) {
  if (k + 1 < (square ? kMuldersSquareWords : kMuldersWords)) return 0;
  const i64 p = share_words(k, mulders_percent(k, square));
  return block_fits(k, p) ? p : 0;
}

// r[o .. o+k+1] = the high-half sum of x[0 .. nx-1] and y[0 .. ny-1]; with
// Add, r[0 .. o+k+1] += that sum at those words instead, the carry running on
// toward r[0]. The parts are added into r where they are formed, so the
// scratch is that of one rectangle or small triangle at a time. p is the
// block size of the top level (0 for the split into halves); the levels below
// take block_words.
//
// With a block of p words, 2p >= k + 2, the pairs fall into the square
// i, j < p (square_block) and the triangles i >= p and j >= p: in those
// j <= k + 1 - p < p and i <= k + 1 - p < p, so each pair lies in exactly
// one part, and each triangle is the high-half sum of its operands at column
// bound k - p, at word p.
//
// Split into halves, with p + q = k + 1, the pairs (i, j) with i + j <= k
// fall exactly into the rectangle i < p, j < q (columns up to k - 1, all of
// its product inside r[0 .. k]), the triangle i >= p (columns up to k in
// j + (i - p) <= q - 1) and the triangle j >= q (i + (j - q) <= p - 1). The
// pairs of column k + 1 go with the triangle i >= p when i >= p and with the
// triangle j >= q otherwise; (p, q) itself belongs only to the first, since
// the second sees x only up to word p - 1.
template <class W, bool Add>
void half_product(u64 *r, i64 o, const u64 *x, i64 nx, const u64 *y, i64 ny, i64 k, i64 p) {
  if (nx > k + 2) nx = k + 2;
  if (ny > k + 2) ny = k + 2;
  if (k + 1 <= kFixedKernelWords) {
    if constexpr (Add) {
      u64 e[kFixedKernelWords + 1];
      small_triangle<W>(e, x, nx, y, ny, k);
      add_at<W>(r, o, e, k + 2);
    } else {
      small_triangle<W>(r + o, x, nx, y, ny, k);
    }
    return;
  }
  if (p > 0 && nx >= p && ny >= p) {
    square_block<W, Add>(r, o, x, y, p, k);
    const i64 kt = k - p;
    if (nx > p) half_product<W, true>(r, o + p, x + p, nx - p, y, ny, kt, block_words(kt));
    if (ny > p) half_product<W, true>(r, o + p, x, nx, y + p, ny - p, kt, block_words(kt));
    return;
  }
  p = (k + 2) / 2;
  const i64 q = (k + 1) / 2;
  const i64 rx = nx < p ? nx : p, ry = ny < q ? ny : q;
  rectangle<W, Add>(r, o, x, rx, y, ry);
  if constexpr (!Add) words::fill(r + o + rx + ry, k + 2 - rx - ry, 0);
  if (nx > p) half_product<W, true>(r, o + p, x + p, nx - p, y, ny < q + 1 ? ny : q + 1, q - 1, block_words(q - 1));
  if (ny > q) half_product<W, true>(r, o + q, x, rx, y + q, ny - q, p - 1, block_words(p - 1));
}

// t[0 .. k+1] = the high-half sum of x[0 .. n-1] by itself, for k + 1 >
// kFixedKernelWords, p as for half_product. The pairs fall into a square
// i, j < m, the triangle i >= m and its mirror j >= m, which has the same
// sum: the triangle is formed once and doubled, and the square added. With a
// block of p words (m = p, 2p >= k + 2) the triangles hold no pair i = j;
// split into halves (m = floor((k + 2) / 2), the square summed in full as
// its columns reach no further than k) the pair (m, m) of column k + 1 lies
// in both triangles when k + 1 = 2m, and its high word is taken off once.
// The scratch is that of the general sum.
template <class W>
void half_square(u64 *t, const u64 *x, i64 n, i64 k, i64 p) {
  if (n > k + 2) n = k + 2;
  const bool block = p > 0 && n >= p;
  const i64 m = block ? p : (k + 2) / 2;
  words::fill(t, m, 0);
  if (n > m) {
    half_product<W, false>(t, m, x + m, n - m, x, n, k - m, block_words(k - m));
    t[m - 1] = W::lshift(t + m, t + m, k + 2 - m, 1);
    if (!block && k + 1 == 2 * m) {
      u64 hi;
      mul_wide(x[m], x[m], hi);
      W::sub_1(t, t, k + 2, hi);
    }
  } else {
    words::fill(t + m, k + 2 - m, 0);
  }
  if (block) {
    square_block<W, true>(t, 0, x, x, p, k);
    return;
  }
  const i64 s = n < m ? n : m;
  rectangle<W, true>(t, 0, x, s, x, s);
}

template <class W>
void engine_or_word(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  if (s == 1) {  // one word has no halves to split
    ws[1] = mul_wide(x[0], y[0], ws[0]);
    return;
  }
  engine<W>(ws, x, y, s);
}

}  // namespace

template <class W>
void engine_product(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  engine_or_word<W>(ws, x, y, s);
}

template <class W>
void exact_product(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  exact<W, kToomLevels>(ws, x, y, s);
}

template <class W>
void toom3_product(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  toom::toom3<W, exact<W, kToomLevels - 1>>(ws, x, y, s);
}

template <class W>
void toom4_product(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  toom::toom4<W, exact<W, kToomLevels - 1>>(ws, x, y, s);
}

template <class W, int R>
void toom_r_product(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  toom::toom_r<W, R, exact<W, kToomLevels - 1>>(ws, x, y, s);
}

template <class W>
void high_half_split(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k, i64 p) {
  high_half_block<W>(t, x, y, n, k, block_fits(k, p) ? p : 0);
}

template <class W>
void high_half_product(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k) {
  high_half_split<W>(t, x, y, n, k, block_words(k, x == y));
}

template <class W>
void high_half_block(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k, i64 p) {
  if (2 * p < k + 2 || p > k) p = 0;
  if (x == y && k + 1 > kFixedKernelWords) {
    half_square<W>(t, x, n, k, p);
    return;
  }
  half_product<W, false>(t, 0, x, n, y, n, k, p);
}

void engine_product(u64 *ws, const u64 *x, const u64 *y, i64 s) { LUMVAL_WITH_WORDS(engine_product, ws, x, y, s); }

void high_half_product(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k) {
  LUMVAL_WITH_WORDS(high_half_product, t, x, y, n, k);
}

void exact_product(u64 *ws, const u64 *x, const u64 *y, i64 s) { LUMVAL_WITH_WORDS(exact_product, ws, x, y, s); }

#define LUMVAL_INSTANTIATE(W)                                                    \
  template void engine_product<W>(u64 *, const u64 *, const u64 *, i64);         \
  template void high_half_product<W>(u64 *, const u64 *, const u64 *, i64, i64); \
  template void exact_product<W>(u64 *, const u64 *, const u64 *, i64);          \
  template void toom3_product<W>(u64 *, const u64 *, const u64 *, i64);          \
  template void toom4_product<W>(u64 *, const u64 *, const u64 *, i64);          \
  template void toom_r_product<W, 6>(u64 *, const u64 *, const u64 *, i64);      \
  template void toom_r_product<W, 8>(u64 *, const u64 *, const u64 *, i64);      \
  template void high_half_split<W>(u64 *, const u64 *, const u64 *, i64, i64, i64);
LUMVAL_INSTANTIATE(words::Ref)
LUMVAL_INSTANTIATE(words::X86)
LUMVAL_INSTANTIATE(words::Bmi2)
#undef LUMVAL_INSTANTIATE

template void high_half_block<words::Ref>(u64 *, const u64 *, const u64 *, i64, i64, i64);
template void high_half_block<words::X86>(u64 *, const u64 *, const u64 *, i64, i64, i64);
template void high_half_block<words::Bmi2>(u64 *, const u64 *, const u64 *, i64, i64, i64);

}  // namespace lumval::detail
