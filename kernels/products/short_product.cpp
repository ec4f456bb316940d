// The top words of an exact product from a short product (see
// short_product.h).
#include "kernels/products/short_product.h"

#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"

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

// r[0 .. m+l-1] = x[0 .. m-1] * y[0 .. l-1] exactly, 1 <= m <= l: the
// schoolbook rows for a short x, else the exact products of x and m-word
// pieces of y from its end, the first piece, of f <= m words, by the rows of
// its f words when that is short, else widened with leading zeros.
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
  const i64 f = l - (l - 1) / m * m;  // 1 <= f <= m < l
  words::fill(r, l - m, 0);
  // the piece y[j .. j+m-1] times x lands on r[j .. j+2m-1], whose top m
  // words are still zero: below 2^(64m) - 1 squared plus 2^(64m), the sum
  // carries no further
  for (i64 j = l - m; j >= f; j -= m) {
    exact_product<W>(ws, x, y + j, m);
    if (j + m == l) {
      words::copy(r + j, ws, 2 * m);
    } else {
      W::add_n(r + j, r + j, ws, 2 * m);
    }
  }
  i64 lead = 0;
  if (f <= kEngineBaseWords) {
    W::mul_basecase(ws, y, f, x, m);
  } else {
    lead = m - f;
    u64 *const wide = ws + wsw;
    words::fill(wide, lead, 0);
    words::copy(wide + lead, y, f);
    exact_product<W>(ws, x, wide, m);
  }
  W::add_n(r, r, ws + lead, f + m);  // y[0 .. f-1] * x lands on r[0 .. f+m-1]
}

// The exact product of x[0 .. lx-1] and y[0 .. ly-1] read as p[0 .. n+1]
// into t; returns whether a word below them is nonzero. A frame of its own
// for the product's words.
template <class W>
[[gnu::noinline]] bool exact_top(u64 *t, const u64 *x, i64 lx, const u64 *y, i64 ly, i64 n) {
  const i64 used = lx + ly;
  u64 p[used];
  if (lx <= ly) {
    exact_rectangle<W>(p, x, lx, y, ly);
  } else {
    exact_rectangle<W>(p, y, ly, x, lx);
  }
  if (used <= n + 2) {
    words::copy(t, p, used);
    words::fill(t + used, n + 2 - used, 0);
    return false;
  }
  words::copy(t, p, n + 2);
  return words::any_nonzero(p + n + 2, used - (n + 2));
}

}  // namespace

template <class W>
ShortTop short_top(u64 *t, const u64 *x, const u64 *y, i64 n) {
  const i64 lx = used_words(x, n), ly = x == y ? lx : used_words(y, n);
  if (lx == 0 || ly == 0) {
    words::fill(t, n + 2, 0);
    return {Top::exact, 0, false};
  }
  if (lx + ly <= n + 2 || 2 * (lx < ly ? lx : ly) <= n) return {Top::exact, 0, exact_top<W>(t, x, lx, y, ly, n)};
  high_half_block<W>(t, x, y, n, n, short_block_words(n, x == y ? kShortSquarePercent : kShortPercent));
  const u64 slack = static_cast<u64>(column_pairs(n, n + 1) + column_pairs(n, n + 2));
  return {t[n + 1] <= kAllOnes - slack ? Top::close : Top::unknown, slack, false};
}

template ShortTop short_top<words::Ref>(u64 *, const u64 *, const u64 *, i64);
template ShortTop short_top<words::X86>(u64 *, const u64 *, const u64 *, i64);
template ShortTop short_top<words::Bmi2>(u64 *, const u64 *, const u64 *, i64);

}  // namespace lumval::detail
