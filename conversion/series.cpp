// Power series on fixed-point arrays.
#include "conversion/series.h"

#include <algorithm>

#include "kernels/products/engine.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {

namespace {

constexpr i64 kGuard = 2;  // extra estimate words when the product must be exact

// The carry chains of the conversions have one form on every processor.
using Words = words::Ref;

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
  const bool estimate = product_takes_estimate(l);  // as morvel_array_mul decides
  const i64 g = estimate ? 0 : kGuard;
  const i64 k = l - f + g;          // last column of the shifted sum
  u64 t[kArrayWords + kSeriesPad];  // t[s] is product word f + s, s = 0 .. k+1
  high_half_product(t, T + f, y, k + 2, k);
  bool up;
  if (estimate) {
    up = estimate_rounds_up(t[k + 1]);
  } else {
    // the words below the result: G = t[l-f+1 ..], a fraction of one unit
    const u64 g0 = t[l - f + 1], g1 = t[l - f + 2], g2 = t[l - f + 3];
    const u64 slack = static_cast<u64>(2 * (k + 2));
    const bool above_half = g0 > kHalf || (g0 == kHalf && (g1 | g2) != 0);
    const bool below_half = g0 < kHalf - 1 || (g0 == kHalf - 1 && (g1 != kAllOnes || g2 <= kAllOnes - slack));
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
  const bool carry = up && Words::add_1(t, t, l - f + 1, 1) != 0;
  std::fill(T, T + f - 1, u64{0});
  if (carry && f >= 2) T[f - 2] = 1;
  std::copy(t, t + l - f + 1, T + f - 1);
}

void exp_series(u64 *S, u64 *y, u64 *T, i64 l) {
  std::copy(y, y + l, S);
  std::copy(y, y + l, T);
  std::fill(y + l, y + l + kSeriesPad, u64{0});
  std::fill(T + l, T + l + kSeriesPad, u64{0});
  S[0] += 1;
  if (!words::any_nonzero(y, l)) return;  // S = 1 exactly: every term is zero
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
    if (!words::any_nonzero(T + first_nonzero, l - first_nonzero)) break;
  }
}

i64 split_scaled(i64 v, const u64 *c, i64 l, u64 *W) {
  morvel_array_imul(W, c, v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v), l);
  i64 E = static_cast<i64>(W[0]);
  if (v < 0) {
    // -|v| c = ~W0 + (1 - fraction)
    E = static_cast<i64>(~W[0]);
    std::transform(W + 1, W + l, W + 1, [](u64 w) { return ~w; });
    Words::add_1(W + 1, W + 1, l - 1, 1);
  }
  W[0] = 0;
  return E;
}

}  // namespace lumval::detail
