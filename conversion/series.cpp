// Power series on fixed-point arrays.
#include "conversion/series.h"

#include "lumval.h"
#include "product_engine.h"
#include "word.h"

namespace lumval::detail {

namespace {

constexpr i64 kGuard = 2;             // extra estimate words when the product must be exact

bool all_zero(const u64 *a, i64 from, i64 l) {
  for (i64 i = from; i < l; ++i) {
    if (a[i] != 0) return false;
  }
  return true;
}

}  // namespace

// Only the partial products of T's nonzero words are formed, on T + f. Where
// the array product is the estimate (columns up to l, high words of column
// l+1, rounded up on the word below when that reaches one half) the shifted
// sum is the same sum without its zero products. Where it is the
// exact product rounded to nearest, the shifted sum takes kGuard more words;
// it falls short of the exact one by less than 2(l + kGuard) units of its
// last word, so the rounding is decided from it unless the words below the
// result lie that close to one half or to a carry: then the full product is
// formed.
void series_product(u64 *T, const u64 *y, i64 l, i64 f) {
  // morvel_array_mul takes the estimate up to kHighHalfMaxWords words (always
  // in the Windows flavour), the exact product above
  const bool estimate = flavour_windows || l <= kHighHalfMaxWords;
  const i64 g = estimate ? 0 : kGuard;
  const i64 k = l - f + g;          // last column of the shifted sum
  u64 t[kArrayWords + kSeriesPad];  // t[s] is product word f + s, s = 0 .. k+1
  high_half_product(t, T + f, y, k + 2, k);
  bool up;
  if (estimate) {
    up = t[k + 1] >= kSign;
  } else {
    // the words below the result: G = t[l-f+1 ..], a fraction of one unit
    const u64 g0 = t[l - f + 1], g1 = t[l - f + 2], g2 = t[l - f + 3];
    const u64 slack = static_cast<u64>(2 * (k + 2));
    const bool above_half = g0 > kSign || (g0 == kSign && (g1 | g2) != 0);
    const bool below_half = g0 < kSign - 1 || (g0 == kSign - 1 && (g1 != kAllOnes || g2 <= kAllOnes - slack));
    const bool no_carry = g0 != kAllOnes || g1 != kAllOnes || g2 <= kAllOnes - slack;
    if (above_half && no_carry) {
      up = true;
    } else if (below_half) {
      up = false;
    } else {
      morvel_array_mul(T, T, y, l);
      return;
    }
  }
  // one unit of word l-1 (product word l, t[l-f]), carried upward; a carry
  // out of the product word f lands on word f-1 of the result (index f-2)
  bool carry = false;
  if (up) {
    i64 i = l - f;
    while (i >= 0 && ++t[i] == 0) --i;
    carry = i < 0;
  }
  for (i64 i = 0; i < f - 1; ++i) T[i] = 0;
  if (carry && f >= 2) T[f - 2] = 1;
  for (i64 i = f - 1; i < l; ++i) T[i] = t[i - f + 1];
}

void exp_series(u64 *S, u64 *y, u64 *T, i64 l) {
  for (i64 i = 0; i < l; ++i) S[i] = T[i] = y[i];
  for (i64 i = l; i < l + kSeriesPad; ++i) y[i] = T[i] = 0;
  S[0] += 1;
  if (all_zero(y, 0, l)) return;  // S = 1 exactly: every term is zero
  i64 first_nonzero = 0;
  for (u64 k = 2;; ++k) {
    if (first_nonzero > 0 && first_nonzero < l) {
      series_product(T, y, l, first_nonzero);
    } else {
      morvel_array_mul(T, T, y, l);
    }
    if (first_nonzero > 0 && T[first_nonzero - 1] != 0) --first_nonzero;
    morvel_array_idiv(T, T, k, l, &first_nonzero);
    morvel_array_add(S, S, T, l);
    if (first_nonzero >= l) break;
    // a zero term stays zero and adds nothing from here on
    if (all_zero(T, first_nonzero, l)) break;
  }
}

i64 split_scaled(i64 v, const u64 *c, i64 l, u64 *W) {
  morvel_array_imul(W, c, v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v), l);
  i64 E = static_cast<i64>(W[0]);
  if (v < 0) {
    // -|v| c = ~W0 + (1 - fraction)
    E = static_cast<i64>(~W[0]);
    for (i64 i = 1; i < l; ++i) W[i] = ~W[i];
    for (i64 i = l - 1; i >= 1 && ++W[i] == 0; --i) {
    }
  }
  W[0] = 0;
  return E;
}

}  // namespace lumval::detail
