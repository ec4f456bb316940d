// The Karatsuba product engine and the high-half product.
#include "product_engine.h"

#include <array>
#include <utility>

#include "cpu.h"
#include "half_fixed.h"
#include "mul_rows.h"

namespace lumval::detail {

namespace {

// ---- schoolbook ------------------------------------------------------------

// r[0 .. nx+ny-1] = x[0 .. nx-1] * y[0 .. ny-1]; 1 <= nx <= kShortRow, ny >= 1.
template <bool Adx>
void basecase(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny) {
  if constexpr (Adx) {
    mul_basecase_adx(r, x, nx, y, ny);
  } else {
    // one row per word of y, from its last word up; row j lands on r[j .. j+nx]
    r[ny - 1] = mul_1_port(r + ny, x, nx, y[ny - 1], 0);
    for (i64 j = ny - 2; j >= 0; --j) r[j] = addmul_1_port(r + j + 1, x, nx, y[j], 0);
  }
}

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
// lo > hi. For l < h the low half is first widened into dst, which the
// difference then overwrites.
template <bool Adx>
u64 half_difference(u64 *dst, const u64 *x, i64 h, i64 l) {
  const u64 *hi = x;
  const u64 *lo = x + h;
  if (l < h) {
    dst[0] = 0;
    for (i64 k = 0; k < l; ++k) dst[k + 1] = lo[k];
    lo = dst;
  }
  if (cmp_n(hi, lo, h) >= 0) {
    sub_n<Adx>(dst, hi, lo, h);
    return 0;
  }
  sub_n<Adx>(dst, lo, hi, h);
  return kAllOnes;
}

// D[0 .. 2s-1] = P1 * 2^(128l) + (P1 + P2 -/+ M) * 2^(64l) + P2.
template <bool Adx>
void combine(const Frame &f) {
  u64 *const d = f.d;
  const i64 h = f.h, l = f.l;
  // P2 widened to 2h words
  u64 *const p2w = d + 6 * h;
  if (l < h) p2w[0] = p2w[1] = 0;
  const u64 *const p2 = d + 2 * h;
  u64 *const p2dst = d + 8 * h - 2 * l;
  for (i64 k = 0; k < 2 * l; ++k) p2dst[k] = p2[k];
  // The window D[l .. l+2h-1] overlaps P1 = D[0 .. 2h-1] from word l on; added
  // from the last word up, each word of P1 is read before the window reaches it.
  u64 *const w = d + l;
  const u64 *const m = d + 4 * h;
  u64 carry;
  if constexpr (Adx) {
    carry = f.sign == 0 ? add_sub_n_adx(w, w, d, m, 2 * h) : add_add_n_adx(w, w, d, m, 2 * h);
    carry += add_n_adx(w, w, p2w, 2 * h);
  } else {
    carry = add_n_port(w, w, d, 2 * h);
    carry += add_n_port(w, w, p2w, 2 * h);
    if (f.sign == 0) {
      carry -= sub_n_port(w, w, m, 2 * h);
    } else {
      carry += add_n_port(w, w, m, 2 * h);
    }
  }
  add_1(d, l, carry);
}

template <bool Adx>
void engine(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  Frame frames[32];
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
    basecase<Adx>(sd, sx, st, sy, st);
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
        u64 *const dx = f.d + 12 * f.h;
        u64 *const dy = f.d + 13 * f.h;
        f.sign = half_difference<Adx>(dx, f.x, f.h, f.l) ^ half_difference<Adx>(dy, f.y, f.h, f.l);
        frames[depth++] = f;
        state = (state << 2) | 3u;
        sx = dx;
        sy = dy;
        sd = f.d + 4 * f.h;
        st = f.h;
        break;
      }
      combine<Adx>(f);  // M done
      if (state == 0) return;
    }
  }
}

// ---- the high-half product -------------------------------------------------

// Triangles of up to kHalfFixedWords columns are summed by the unrolled
// column code; larger ones are split into a rectangle and two triangles of
// about half the size.
constexpr i64 kHalfFixedWords = 16;

// Rectangles with an operand longer than this are summed from blocks of at
// most this many words, so that the scratch stays bounded whatever n (no
// rectangle of up to 1023 columns needs blocks).
constexpr i64 kRectangleWords = 512;

// The unrolled column code for k + 1 <= kHalfFixedWords, on operands of
// k + 1 words.
template <int K, bool Adx>
void fixed_leaf(u64 *t, const u64 *x, const u64 *y) {
  half_fixed<K + 1, K, Adx>(t, x, y);
}
using FixedHalf = void (*)(u64 *, const u64 *, const u64 *);
template <bool Adx, int... K>
constexpr auto make_fixed_table(std::integer_sequence<int, K...>) {
  return std::array<FixedHalf, sizeof...(K)>{fixed_leaf<K, Adx>...};
}
template <bool Adx>
constexpr auto kFixedHalf = make_fixed_table<Adx>(std::make_integer_sequence<int, kHalfFixedWords>{});

// Adds p[0 .. len-1] to r[o .. o+len-1], the carry running on toward r[0]
// (the sums of the high-half product never carry out of r[0]).
template <bool Adx>
void add_at(u64 *r, i64 o, const u64 *p, i64 len) {
  add_1(r, o, add_n<Adx>(r + o, r + o, p, len));
}

// r[0 .. k+1] = the high-half sum of x[0 .. nx-1] and y[0 .. ny-1] for
// k + 1 <= kHalfFixedWords and nx, ny <= k + 2: the unrolled code on k + 1
// words of each operand, a shorter one widened with zeros at its end; then
// the column k + 1 pairs with word k + 1.
template <bool Adx>
__attribute__((always_inline)) inline void small_triangle(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny, i64 k) {
  u64 xs[kHalfFixedWords], ys[kHalfFixedWords];
  const u64 *px = x, *py = y;
  if (nx <= k) {
    for (i64 w = 0; w <= k; ++w) xs[w] = w < nx ? x[w] : 0;
    px = xs;
  }
  if (ny <= k) {
    for (i64 w = 0; w <= k; ++w) ys[w] = w < ny ? y[w] : 0;
    py = ys;
  }
  kFixedHalf<Adx>[k](r, px, py);
  u64 hi;
  if (nx == k + 2) {
    mul_wide(x[k + 1], y[0], hi);
    add_1(r, k + 2, hi);
  }
  if (ny == k + 2) {
    mul_wide(x[0], y[k + 1], hi);
    add_1(r, k + 2, hi);
  }
}

// r[o .. o+nx+ny-1] = x * y; with Add, r[0 .. o+nx+ny-1] += x * y at those
// words instead, the carry running on toward r[0].
template <bool Adx, bool Add>
void rectangle(u64 *r, i64 o, const u64 *x, i64 nx, const u64 *y, i64 ny) {
  const i64 s = nx > ny ? nx : ny;
  if (s > kRectangleWords) {
    if constexpr (!Add) {
      for (i64 w = 0; w < nx + ny; ++w) r[o + w] = 0;
    }
    // blocks of about equal length along each operand; the product of
    // x[i ..] and y[j ..] lands on r[o + i + j ..]
    const auto block = [](i64 m) {
      const i64 count = (m + kRectangleWords - 1) / kRectangleWords;
      return (m + count - 1) / count;
    };
    const i64 bx = block(nx), by = block(ny);
    for (i64 i = 0; i < nx; i += bx) {
      for (i64 j = 0; j < ny; j += by) {
        rectangle<Adx, true>(r, o + i + j, x + i, nx - i < bx ? nx - i : bx, y + j, ny - j < by ? ny - j : by);
      }
    }
    return;
  }
  if (s <= kEngineBaseWords) {
    if constexpr (Add) {
      u64 p[2 * kEngineBaseWords];
      basecase<Adx>(p, x, nx, y, ny);
      add_at<Adx>(r, o, p, nx + ny);
    } else {
      basecase<Adx>(r + o, x, nx, y, ny);
    }
    return;
  }
  // the engine's workspace, followed by the shorter operand widened to s
  // words with leading zeros when the lengths differ; the product's top
  // 2s - (nx + ny) words are then zero
  const i64 wsw = engine_workspace_words(s);
  u64 ws[wsw + (nx != ny ? s : 0)];
  const u64 *px = x, *py = y;
  if (nx != ny) {
    const i64 m = nx < ny ? nx : ny;
    const u64 *const src = nx < ny ? x : y;
    u64 *const wide = ws + wsw;
    for (i64 w = 0; w < s - m; ++w) wide[w] = 0;
    for (i64 w = 0; w < m; ++w) wide[s - m + w] = src[w];
    (nx < ny ? px : py) = wide;
  }
  engine<Adx>(ws, px, py, s);
  const u64 *const p = ws + (2 * s - (nx + ny));
  if constexpr (Add) {
    add_at<Adx>(r, o, p, nx + ny);
  } else {
    for (i64 w = 0; w < nx + ny; ++w) r[o + w] = p[w];
  }
}

// r[o .. o+k+1] = the high-half sum of x[0 .. nx-1] and y[0 .. ny-1]; with
// Add, r[0 .. o+k+1] += that sum at those words instead, the carry running on
// toward r[0]. The parts are added into r where they are formed, so the
// scratch is that of one rectangle or small triangle at a time.
//
// With p + q = k + 1, the pairs (i, j) with i + j <= k fall exactly into the
// rectangle i < p, j < q (columns up to k - 1, all of its product inside
// r[0 .. k]), the triangle i >= p (columns up to k in j + (i - p) <= q - 1)
// and the triangle j >= q (i + (j - q) <= p - 1). The pairs of column k + 1
// go with the triangle i >= p when i >= p and with the triangle j >= q
// otherwise; (p, q) itself belongs only to the first, since the second sees x
// only up to word p - 1.
template <bool Adx, bool Add>
void half_product(u64 *r, i64 o, const u64 *x, i64 nx, const u64 *y, i64 ny, i64 k) {
  if (nx > k + 2) nx = k + 2;
  if (ny > k + 2) ny = k + 2;
  if (k + 1 <= kHalfFixedWords) {
    if constexpr (Add) {
      u64 e[kHalfFixedWords + 1];
      small_triangle<Adx>(e, x, nx, y, ny, k);
      add_at<Adx>(r, o, e, k + 2);
    } else {
      small_triangle<Adx>(r + o, x, nx, y, ny, k);
    }
    return;
  }
  const i64 p = (k + 2) / 2, q = (k + 1) / 2;
  const i64 rx = nx < p ? nx : p, ry = ny < q ? ny : q;
  rectangle<Adx, Add>(r, o, x, rx, y, ry);
  if constexpr (!Add) {
    for (i64 w = rx + ry; w <= k + 1; ++w) r[o + w] = 0;
  }
  if (nx > p) half_product<Adx, true>(r, o + p, x + p, nx - p, y, ny < q + 1 ? ny : q + 1, q - 1);
  if (ny > q) half_product<Adx, true>(r, o + q, x, rx, y + q, ny - q, p - 1);
}

}  // namespace

void engine_product(u64 *ws, const u64 *x, const u64 *y, i64 s) {
  if (s == 1) {  // one word has no halves to split
    ws[1] = mul_wide(x[0], y[0], ws[0]);
    return;
  }
  if (use_bmi2_adx()) {
    engine<true>(ws, x, y, s);
  } else {
    engine<false>(ws, x, y, s);
  }
}

void high_half_product(u64 *t, const u64 *x, const u64 *y, i64 n, i64 k) {
  if (use_bmi2_adx()) {
    half_product<true, false>(t, 0, x, n, y, n, k);
  } else {
    half_product<false, false>(t, 0, x, n, y, n, k);
  }
}

}  // namespace lumval::detail
