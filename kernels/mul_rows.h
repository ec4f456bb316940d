// Row primitives of the products: word vector times one word, added to or
// stored into a word vector, and carry-chain additions and subtractions.
// Internal to the library.
//
// Every vector here is stored MOST significant word first (word 0 at the
// lowest address), like the mantissa of a number and a fixed-point array;
// carries run from the last word toward word 0.
//
// Each primitive has two forms selected by the template flag Adx: mulx with
// the two independent carry chains of adcx/adox, and a portable form on
// unsigned __int128. Both give the same bits. The Adx forms may only be
// called where lumval::use_bmi2_adx() is true.
#pragma once

#include "word.h"

namespace lumval::detail {

// ---- portable forms -------------------------------------------------------

// r[0..n-1] += u[0..n-1] * v + cin; returns the word carried out of r[0].
inline u64 addmul_1_port(u64 *r, const u64 *u, i64 n, u64 v, u64 cin) {
  u64 c = cin;
  for (i64 k = n - 1; k >= 0; --k) {
    const u128 t = static_cast<u128>(u[k]) * v + r[k] + c;  // < 2^128
    r[k] = static_cast<u64>(t);
    c = static_cast<u64>(t >> 64);
  }
  return c;
}

// r[0..n-1] = u[0..n-1] * v + cin (low n words); returns the high word.
inline u64 mul_1_port(u64 *r, const u64 *u, i64 n, u64 v, u64 cin) {
  u64 c = cin;
  for (i64 k = n - 1; k >= 0; --k) {
    const u128 t = static_cast<u128>(u[k]) * v + c;
    r[k] = static_cast<u64>(t);
    c = static_cast<u64>(t >> 64);
  }
  return c;
}

// r[0..n-1] -= u[0..n-1] * v + cin; returns the word borrowed out of r[0].
inline u64 submul_1_port(u64 *r, const u64 *u, i64 n, u64 v, u64 cin) {
  u64 c = cin;
  for (i64 k = n - 1; k >= 0; --k) {
    const u128 t = static_cast<u128>(u[k]) * v + c;
    const u64 lo = static_cast<u64>(t);
    const u64 rk = r[k];
    r[k] = rk - lo;
    c = static_cast<u64>(t >> 64) + (rk < lo ? 1u : 0u);
  }
  return c;
}

// r = a + b + cin (cin 0 or 1); returns the carry out of word 0.
inline u64 add_n_port(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin = 0) {
  unsigned c = static_cast<unsigned>(cin);
  for (i64 k = n - 1; k >= 0; --k) r[k] = add_carry(a[k], b[k], c, c);
  return c;
}

// r = a - b - bin (bin 0 or 1); returns the borrow out of word 0.
inline u64 sub_n_port(u64 *r, const u64 *a, const u64 *b, i64 n, u64 bin = 0) {
  unsigned c = static_cast<unsigned>(bin);
  for (i64 k = n - 1; k >= 0; --k) r[k] = sub_borrow(a[k], b[k], c, c);
  return c;
}

// ---- mulx / adcx / adox forms (mul_rows.cpp) ------------------------------
//
// The row kernels run a fully unrolled body entered at the word that makes
// the row's last word come first, so that a row costs no loop branches; rows
// longer than the body go in pieces from the last word up. The additions and
// subtractions keep CF across a dec/jnz loop.

u64 addmul_1_adx(u64 *r, const u64 *u, i64 n, u64 v, u64 cin);
// The same for rows of at most kShortRow words, without the splitting.
inline constexpr i64 kShortRow = 80;
u64 addmul_short_adx(u64 *r, const u64 *u, i64 n, u64 v, u64 cin);
u64 mul_1_adx(u64 *r, const u64 *u, i64 n, u64 v, u64 cin);
u64 add_n_adx(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin = 0);
u64 sub_n_adx(u64 *r, const u64 *a, const u64 *b, i64 n, u64 bin = 0);

// ---- chosen form ---------------------------------------------------------

template <bool Adx>
inline u64 addmul_1(u64 *r, const u64 *u, i64 n, u64 v, u64 cin = 0) {
  if constexpr (Adx) return addmul_1_adx(r, u, n, v, cin);
  return addmul_1_port(r, u, n, v, cin);
}
template <bool Adx>
inline u64 addmul_short(u64 *r, const u64 *u, i64 n, u64 v, u64 cin = 0) {
  if constexpr (Adx) return addmul_short_adx(r, u, n, v, cin);
  return addmul_1_port(r, u, n, v, cin);
}
template <bool Adx>
inline u64 mul_1(u64 *r, const u64 *u, i64 n, u64 v, u64 cin = 0) {
  if constexpr (Adx) return mul_1_adx(r, u, n, v, cin);
  return mul_1_port(r, u, n, v, cin);
}
template <bool Adx>
inline u64 add_n(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin = 0) {
  if constexpr (Adx) return add_n_adx(r, a, b, n, cin);
  return add_n_port(r, a, b, n, cin);
}
template <bool Adx>
inline u64 sub_n(u64 *r, const u64 *a, const u64 *b, i64 n, u64 bin = 0) {
  if constexpr (Adx) return sub_n_adx(r, a, b, n, bin);
  return sub_n_port(r, a, b, n, bin);
}

// Adds c to r[0..n-1] at its last word, the carry running toward word 0 as
// far as words overflow; returns the carry out of word 0.
inline u64 add_1(u64 *r, i64 n, u64 c) {
  if (c == 0) return 0;
  u64 w = r[n - 1] + c;
  r[n - 1] = w;
  if (w >= c) return 0;
  for (i64 k = n - 2; k >= 0; --k) {
    if (++r[k] != 0) return 0;
  }
  return 1;
}

// Subtracts c from r[0..n-1] at its last word; returns the borrow out of word 0.
inline u64 sub_1(u64 *r, i64 n, u64 c) {
  if (c == 0) return 0;
  const u64 w = r[n - 1];
  r[n - 1] = w - c;
  if (w >= c) return 0;
  for (i64 k = n - 2; k >= 0; --k) {
    if (r[k]-- != 0) return 0;
  }
  return 1;
}

// -1, 0 or 1 as a < b, a = b, a > b (n words each).
inline int cmp_n(const u64 *a, const u64 *b, i64 n) {
  for (i64 k = 0; k < n; ++k) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

}  // namespace lumval::detail
