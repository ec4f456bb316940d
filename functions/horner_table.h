// The Horner loop of the logarithm and arctangent series on fixed-point
// arrays of w words:
//   for k = K, K-1, .., 1:  p = p * t;  p = p + 1/(2k-1)  (Add)
//                                      p = 1/(2k-1) - p  (!Add)
// with the coefficients 1/(2k-1) of the caller's reciprocal table. Internal
// to the library.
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

inline constexpr i64 kReciprocalRows = 500;  // row 499 is never stored

// Row k-1 (the coefficient 1/(2k-1)) of an initialised table of rows of w
// words when it is stored, else nullptr. A row other than row 0 is empty
// while its word 1 is zero.
inline const u64 *stored_row(const u64 *table, i64 k, i64 w) {
  if (k >= kReciprocalRows) return nullptr;
  const u64 *row = table + (k - 1) * w;
  return k == 1 || row[1] != 0 ? row : nullptr;
}

// The loop above, for K >= 0 and 3 <= w <= 1024; the table must be
// initialised (the series' first morvel_invadd does that).
template <bool Add>
inline void horner_table(u64 *p, const u64 *t, u64 *table, i64 K, i64 w) {
  for (i64 k = K; k >= 1; --k) {
    morvel_array_mul(p, p, t, w);
    const u64 *R = stored_row(table, k, w);
    if (R == nullptr) {
      morvel_invadd(p, k, table, Add ? 1 : -1, w);
    } else if constexpr (Add) {
      morvel_array_add(p, p, R, w);
    } else {
      morvel_array_sub(p, R, p, w);
    }
  }
}

}  // namespace lumval::func
