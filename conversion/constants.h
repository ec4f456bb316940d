// The library's constant tables: 1025 words each, 1023 significant words,
// every word truncated toward zero. Internal: none of these is exported.
//
// Number form (a number of precision 1024): pi, e, ln10, morvel_ln2, atan_h,
// atan_q, gamma, pih, piq.
// Fixed-point form (integer word, then the fraction): ln2, log_2_10,
// log_10_2, ln_10.
#pragma once

#include <cstdint>

#include "kernels/settings/limits.h"

namespace lumval::tables {

extern const std::uint64_t pi[kTableWords];
extern const std::uint64_t e[kTableWords];
extern const std::uint64_t ln10[kTableWords];
extern const std::uint64_t morvel_ln2[kTableWords];
extern const std::uint64_t atan_h[kTableWords];
extern const std::uint64_t atan_q[kTableWords];
extern const std::uint64_t gamma[kTableWords];
extern const std::uint64_t pih[kTableWords];
extern const std::uint64_t piq[kTableWords];

extern const std::uint64_t ln2[kTableWords];
extern const std::uint64_t log_2_10[kTableWords];
extern const std::uint64_t log_10_2[kTableWords];
extern const std::uint64_t ln_10[kTableWords];

}  // namespace lumval::tables

namespace lumval::detail {

// dest[0 .. n] = the table's words 0 .. n (zero words past its last); n < 0
// writes nothing.
void copy_constant(const std::uint64_t *table, std::uint64_t *dest, std::int64_t n);

}  // namespace lumval::detail
