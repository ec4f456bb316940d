// The Horner loops of the series: each step divides the running sum by a
// word, multiplies it by the series argument and adds or subtracts it from
// one, every operation truncating (the division and the product rounding on
// their last word) exactly as the array primitives do.
#include "functions/horner.h"

#include "functions/func_common.h"
#include "lumval.h"

namespace lumval::func {

void horner_exp(u64 *p, const u64 *t, i64 K, i64 w) {
  for (i64 k = K; k >= 1; --k) {
    i64 first_nonzero = 0;
    morvel_array_idiv(p, p, static_cast<u64>(k), w, &first_nonzero);
    morvel_array_mul(p, p, t, w);
    p[0] += 1;
  }
}

void horner_trig(u64 *p, const u64 *t, i64 K, i64 w, int odd) {
  for (i64 k = K; k >= 1; --k) {
    i64 first_nonzero = 0;
    const u64 d = static_cast<u64>((2 * k) * (2 * k + odd));
    morvel_array_idiv(p, p, d, w, &first_nonzero);
    morvel_array_mul(p, p, t, w);
    one_minus_fraction(p, p, w);
  }
}

}  // namespace lumval::func
