// Numbers in runs, and the loops shared by the vector and matrix arithmetic
// gateways: reductions of a vector or of a matrix's columns, and elementwise
// operations with a number or with a second vector. Every number has precision w and occupies w+1 words
// of a run; each loop is a sequence of library calls at precision w whose
// truncated results are kept as they are (guard words dropped, nothing
// rounded).
#pragma once

#include "mex/gateway.h"

namespace lumval::mex {

// A library operation of the loops, with the stack its scratch takes at
// precision w (none for the addition).
struct Operation {
  uint64_t (*call)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);
  uint64_t (*stack)(uint64_t);
};
inline constexpr Operation addition{morvel_float_add, nullptr};
inline constexpr Operation multiplication{morvel_float_mul, stack::product};

// Number i of a run of precision w.
inline uint64_t *nth(uint64_t *run, uint64_t i, uint64_t w) { return run + i * (w + 1); }
inline const uint64_t *nth(const uint64_t *run, uint64_t i, uint64_t w) { return run + i * (w + 1); }

inline void copy_number(uint64_t *to, const uint64_t *from, uint64_t w) {
  std::memmove(to, from, (w + 1) * sizeof(uint64_t));
}

// Numbers of precision w (w+1 words).
namespace number {

inline constexpr uint64_t one_exponent = 0x3FFFFFFFFFFFFFFF;
inline constexpr uint64_t sign_bit = 0x8000000000000000;

// +0, every word cleared.
inline void clear(uint64_t *x, uint64_t w) { std::memset(x, 0, (w + 1) * sizeof(uint64_t)); }
inline void set_one(uint64_t *x, uint64_t w) {
  clear(x, w);
  x[0] = one_exponent;
}
// to = |from|: the words copied, the sign bit cleared.
inline void magnitude(uint64_t *to, const uint64_t *from, uint64_t w) {
  copy_number(to, from, w);
  to[0] &= ~sign_bit;
}
inline void negate(uint64_t *x) { x[0] ^= sign_bit; }
inline bool is_zero(const uint64_t *x) { return (x[0] << 1) == 0; }
// Below zero: the sign bit set and not a zero (-0 is not negative).
inline bool is_negative(const uint64_t *x) { return x[0] > sign_bit; }
// Exchanges two numbers through `via`.
inline void exchange(uint64_t *a, uint64_t *b, uint64_t *via, uint64_t w) {
  copy_number(via, a, w);
  copy_number(a, b, w);
  copy_number(b, via, w);
}

}  // namespace number

// gateway(out, x, len, w): out = x_0 op x_1 op ... op x_(len-1), from the
// left; out = x_0 for len 0 and 1. out may be x.
inline void reduce_vector(const char *gateway, const Operation &op, int nlhs, int nrhs, const mxArray *prhs[]) {
  const Frame f{gateway, nlhs, nrhs, prhs};
  f.need_arguments(4, "out, x, len, w");
  const uint64_t w = f.run_precision(3, 1, op.stack);
  const uint64_t len = f.size(2, "len");
  uint64_t *out = f.run(0, "out", 1, w, "w+1");
  const uint64_t *x = f.run(1, "x", len > 0 ? len : 1, w, "len numbers of w+1 words, at least one");
  copy_number(out, x, w);
  for (uint64_t i = 1; i < len; ++i) op.call(out, out, nth(x, i, w), static_cast<int64_t>(w));
}

// gateway(out, A, r, c, w), A an r x c matrix in column-major order: out_j is
// the reduction of column j from the top. With r = 0 every out_j is A's first
// number; with c = 0 nothing is read or written. out may be A: out_j lies at
// or before the column's first number, which is read before out_j is written.
inline void reduce_columns(const char *gateway, const Operation &op, int nlhs, int nrhs, const mxArray *prhs[]) {
  const Frame f{gateway, nlhs, nrhs, prhs};
  f.need_arguments(5, "out, A, r, c, w");
  const uint64_t w = f.run_precision(4, 1, op.stack);
  const uint64_t r = f.size(2, "r");
  const uint64_t c = f.size(3, "c");
  uint64_t *out = f.run(0, "out", c, w, "c numbers of w+1 words");
  const uint64_t *a = f.run(1, "A", c == 0 ? 0 : r == 0 ? 1 : r * c, w, "r*c numbers of w+1 words, one when r is 0");
  for (uint64_t j = 0; j < c; ++j) {
    uint64_t *o = nth(out, j, w);
    const uint64_t *column = nth(a, j * r, w);
    copy_number(o, column, w);
    for (uint64_t i = 1; i < r; ++i) op.call(o, o, nth(column, i, w), static_cast<int64_t>(w));
  }
}

// gateway(out, x, s, len, w): out_i = x_i op s, and with a vector operand
// gateway(out, x, y, len, w): out_i = x_i op y_i. out may be x or y, but not
// s when more than one number is written (s would change under the loop).
inline void elementwise(const char *gateway, const Operation &op, bool vector, int nlhs, int nrhs,
                        const mxArray *prhs[]) {
  const Frame f{gateway, nlhs, nrhs, prhs};
  f.need_arguments(5, vector ? "out, x, y, len, w" : "out, x, s, len, w");
  const uint64_t w = f.run_precision(4, 1, op.stack);
  const uint64_t len = f.size(3, "len");
  uint64_t *out = f.run(0, "out", len, w, "len numbers of w+1 words");
  const uint64_t *x = f.run(1, "x", len, w, "len numbers of w+1 words");
  const uint64_t *y =
      vector ? f.run(2, "y", len, w, "len numbers of w+1 words") : f.run(2, "s", len > 0 ? 1 : 0, w, "w+1");
  if (!vector && len > 1) f.apart(0, "out", 2, "s");
  for (uint64_t i = 0; i < len; ++i)
    op.call(nth(out, i, w), nth(x, i, w), vector ? nth(y, i, w) : y, static_cast<int64_t>(w));
}

}  // namespace lumval::mex
