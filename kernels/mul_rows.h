// Word-vector primitives of the products: schoolbook rows and carry-chain
// additions and subtractions. Internal to the library.
//
// Every vector here is stored MOST significant word first (word 0 at the
// lowest address), like the mantissa of a number and a fixed-point array;
// carries run from the last word toward word 0, one word at a time: a result
// may be the same storage as its first operand, and may overlap another
// operand wherever each of its words is read before a word of the result at a
// lower index is written.
//
// The portable forms work on unsigned __int128; the _adx forms use mulx,
// adcx and adox and may only be called where lumval::use_bmi2_adx() is true.
// Both give the same bits.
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
// The schoolbook rows run a fully unrolled body of kShortRow words entered at
// the word that makes the row's last word come first, so that a row costs no
// loop branches. The additions and subtractions run through an unrolled body
// of 16 words in the same way.

inline constexpr i64 kShortRow = 80;

// r[0 .. nx+ny-1] = x * y, one row per word of y; 1 <= nx <= kShortRow,
// ny >= 1; r overlaps neither operand.
void mul_basecase_adx(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny);
// As add_n_port and sub_n_port. These carry loops and the two below need
// n >= 1.
u64 add_n_adx(u64 *r, const u64 *a, const u64 *b, i64 n, u64 cin = 0);
u64 sub_n_adx(u64 *r, const u64 *a, const u64 *b, i64 n, u64 bin = 0);
// r = a + b + c; returns the carry out of word 0, 0, 1 or 2.
u64 add_add_n_adx(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n);
// r = a + b - c; returns the signed carry out of word 0 (-1, 0 or 1) as a
// 64-bit two's complement word.
u64 add_sub_n_adx(u64 *r, const u64 *a, const u64 *b, const u64 *c, i64 n);

// ---- chosen form ---------------------------------------------------------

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

// -1, 0 or 1 as a < b, a = b, a > b (n words each).
inline int cmp_n(const u64 *a, const u64 *b, i64 n) {
  for (i64 k = 0; k < n; ++k) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

}  // namespace lumval::detail
