// The reciprocal table of the logarithm and arctangent series: row i holds
// 1/(2i+1) as a fixed-point array, filled in advance or on first use. Every
// row is the array division of one by 2i+1, so both ways give the same words.
#include "functions/func_common.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

// dst = 1 / d over w words, d odd and at least 3.
void reciprocal(u64 *dst, const u64 *one, u64 d, i64 w) {
  i64 first_nonzero = 0;
  morvel_array_idiv(dst, one, d, w, &first_nonzero);
}

}  // namespace

extern "C" void morvel_init_reciprocal_table(uint64_t *table, int64_t w) {
  w = outer_int(w);
  if (w < 1) return;
  set_array_one(table, w);
  words::fill(table + w, (kReciprocalRows - 1) * w, 0);
  for (i64 i = 1; i < kReciprocalStoredRows; ++i) reciprocal(table + i * w, table, static_cast<u64>(2 * i + 1), w);
}

extern "C" void morvel_invadd(uint64_t *p, int64_t k, uint64_t *table, int64_t sign, int64_t w) {
  k = outer_int(k);
  sign = outer_int(sign);
  w = outer_int(w);
  if (w < 1 || w > kArrayWords || k < 1) return;
  if (table[0] == 0) {
    set_array_one(table, w);
    words::fill(table + w, (kReciprocalRows - 1) * w, 0);
  }
  u64 local[kArrayWords];
  const u64 *R;
  if (k >= kReciprocalRows) {
    reciprocal(local, table, 2 * static_cast<u64>(k) - 1, w);  // exact for every k below 2^63
    R = local;
  } else {
    u64 *row = table + (k - 1) * w;
    // row 0 (k = 1) is one; any other row is empty while its word 1 is zero
    if (k > 1 && (w < 2 || row[1] == 0)) reciprocal(row, table, 2 * static_cast<u64>(k) - 1, w);
    R = row;
  }
  if (sign == 1) {
    morvel_array_add(p, p, R, w);
  } else {
    morvel_array_sub(p, R, p, w);
  }
}
