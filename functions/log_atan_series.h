// The series of the logarithm and the arctangent in y^2 on fixed-point
// arrays of w = m+1 words, with the coefficients 1/(2k+1) of the caller's
// reciprocal table:
//   p = 1/(2K+1);  for k = K, K-1, .., 1:  p = p * y^2;  p = p + 1/(2k-1)  (Add)
//                                                       p = 1/(2k-1) - p  (!Add)
// that is 1 + y^2/3 + y^4/5 + ... (atanh(y)/y) or 1 - y^2/3 + ... (atan(y)/y).
// Internal to the library.
//
// Each step is morvel_array_mul followed by morvel_invadd. Once a row is
// stored, morvel_invadd adds it with morvel_array_add (morvel_array_sub for
// !Add) and nothing more; the loop does that itself, without the table's
// bookkeeping, and leaves to morvel_invadd only the steps whose row is still
// empty or lies beyond the table (k >= 500).
#pragma once

#include "functions/func_common.h"
#include "lumval.h"

namespace lumval::func {

// Row k-1 (the coefficient 1/(2k-1)) of an initialised table of rows of w
// words when it is stored, else nullptr. A row other than row 0 is empty
// while its word 1 is zero.
inline const u64 *stored_row(const u64 *table, i64 k, i64 w) {
  if (k >= kReciprocalRows) return nullptr;  // beyond the table, or its last row, never stored
  const u64 *row = table + (k - 1) * w;
  return k == 1 || row[1] != 0 ? row : nullptr;
}

// dst (m+1 words) = the sum above for the number y of m mantissa words,
// 0 < y < 1, of unbiased exponent e; K >= 0, 1 <= m <= 1023.
template <bool Add>
inline void reciprocal_series(u64 *dst, const u64 *y, i64 e, i64 K, u64 *table, i64 m) {
  const i64 w = m + 1;
  u64 t[kArrayWords];
  morvel_lumval_to_array(y, e, dst, w);
  morvel_array_mul(t, dst, dst, w);  // y^2
  words::fill(dst, w, 0);
  morvel_invadd(dst, K + 1, table, 1, w);
  for (i64 k = K; k >= 1; --k) {
    morvel_array_mul(dst, dst, t, w);
    const u64 *R = stored_row(table, k, w);
    if (R == nullptr) {
      morvel_invadd(dst, k, table, Add ? 1 : -1, w);
    } else if constexpr (Add) {
      morvel_array_add(dst, dst, R, w);
    } else {
      morvel_array_sub(dst, R, dst, w);
    }
  }
}

}  // namespace lumval::func
