// The top words of an exact product from a short product (see
// short_product.h).
#include "short_product.h"

#include "cpu.h"
#include "words.h"

namespace lumval::detail {
namespace {

// Words of x[0 .. n-1] up to its last nonzero one (0 when all are zero).
i64 used_words(const u64 *x, i64 n) {
  while (n > 0 && x[n - 1] == 0) --n;
  return n;
}

// Pairs (i, j) with 0 <= i, j < n and i + j = c.
constexpr i64 column_pairs(i64 n, i64 c) {
  const i64 first = c - (n - 1) > 0 ? c - (n - 1) : 0, last = c < n - 1 ? c : n - 1;
  return last >= first ? last - first + 1 : 0;
}

// Adds p[0 .. len-1] to r[o .. o+len-1], the carry running on toward r[0]
// (it stops inside r: r holds the whole product).
template <class W>
void add_at(u64 *r, i64 o, const u64 *p, i64 len) {
  W::add_1(r, r, o, W::add_n(r + o, r + o, p, len));
}

// r[0 .. m+l-1] = x[0 .. m-1] * y[0 .. l-1] exactly, 1 <= m <= l: the
// schoolbook rows for a short x, else the exact products of x and m-word
// pieces of y, the first piece widened with leading zeros.
template <class W>
void exact_rectangle(u64 *r, const u64 *x, i64 m, const u64 *y, i64 l) {
  if (m <= kEngineBaseWords) {
    if (x == y && m == l) {
      W::sqr_basecase(r, x, m);
    } else {
      W::mul_basecase(r, x, m, y, l);
    }
    return;
  }
  const i64 wsw = exact_workspace_words(m);
  u64 ws[wsw + m];
  if (m == l) {
    exact_product<W>(ws, x, y, m);
    words::copy(r, ws, 2 * m);
    return;
  }
  words::fill(r, m + l, 0);
  // the piece y[j .. j+m-1] times x lands on r[j .. j+2m-1]
  for (i64 j = l - m; j > -m; j -= m) {
    const u64 *piece = y + j;
    const i64 lead = j < 0 ? -j : 0;  // leading zeros of the first piece
    if (lead > 0) {
      u64 *const wide = ws + wsw;
      words::fill(wide, lead, 0);
      words::copy(wide + lead, y, m - lead);
      piece = wide;
    }
    exact_product<W>(ws, x, piece, m);
    add_at<W>(r, j + lead, ws + lead, 2 * m - lead);
  }
}

}  // namespace

template <class W>
ShortTop short_top(u64 *t, const u64 *x, const u64 *y, i64 n) {
  const i64 lx = used_words(x, n), ly = x == y ? lx : used_words(y, n);
  if (lx == 0 || ly == 0) {
    words::fill(t, n + 2, 0);
    return {Top::exact, 0, false};
  }
  const i64 used = lx + ly;
  if (used <= n + 2 || (lx < ly ? lx : ly) <= kEngineBaseWords) {
    if (lx <= ly) {
      exact_rectangle<W>(t, x, lx, y, ly);
    } else {
      exact_rectangle<W>(t, y, ly, x, lx);
    }
    if (used <= n + 2) {
      words::fill(t + used, n + 2 - used, 0);
      return {Top::exact, 0, false};
    }
    return {Top::exact, 0, words::any_nonzero(t + n + 2, used - (n + 2))};
  }
  high_half_block<W>(t, x, y, n, n, short_block_words(n, x == y ? kShortSquarePercent : kShortPercent));
  const u64 slack = static_cast<u64>(column_pairs(n, n + 1) + column_pairs(n, n + 2));
  return {t[n + 1] <= kAllOnes - slack ? Top::close : Top::unknown, slack, false};
}

template ShortTop short_top<words::Ref>(u64 *, const u64 *, const u64 *, i64);
template ShortTop short_top<words::X86>(u64 *, const u64 *, const u64 *, i64);
template ShortTop short_top<words::Bmi2>(u64 *, const u64 *, const u64 *, i64);

}  // namespace lumval::detail
