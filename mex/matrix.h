// What the linear-algebra gateways share besides the frame's checks and the
// number helpers of number_runs.h: the stack they take, heap scratch,
// row-major matrices in a run, and Householder reflections.
//
// Scratch taken from the heap is checked; the gateway releases it on every
// path, before it raises an error of its own.
#pragma once

#include <cstdlib>

#include "mex/number_runs.h"

namespace lumval::mex {

// The stack of the factorisations that take square roots besides their
// products and quotients.
inline uint64_t arithmetic_and_square_root(uint64_t n) {
  const uint64_t a = stack::arithmetic(n), r = stack::square_root(n);
  return a > r ? a : r;
}

// ---- heap scratch ------------------------------------------------------------

// `words` zeroed words of heap scratch for one call, or a MATLAB error
// (lumval:<gateway>:memory) when they cannot be had. Zeroed, so that no
// result (not even the mantissa words of a zero) depends on what the memory
// held before. The caller releases it with std::free on every path and holds
// nothing else that needs releasing when it asks.
inline uint64_t *scratch(const Frame &f, uint64_t words) {
  void *p = words <= SIZE_MAX / 8 ? std::calloc(words == 0 ? 1 : words, 8) : nullptr;
  if (p == nullptr) f.fail("memory", "cannot allocate %llu words of scratch", static_cast<unsigned long long>(words));
  return static_cast<uint64_t *>(p);
}

// An r x c matrix of numbers of precision w in row-major layout: element
// (i, j) is number i*c + j of the run.
struct RowMajor {
  uint64_t *base;
  int64_t cols;
  int64_t w;
  uint64_t *operator()(int64_t i, int64_t j) const { return base + (i * cols + j) * (w + 1); }
};

// Householder reflections at precision w: t holds a running sum, term one
// product, root_work the square root's 4w+8 words.
struct Householder {
  int64_t w;
  uint64_t *t, *term, *root_work;

  // r = the square root of x(from)^2 + ... + x(to-1)^2, the plain sum of
  // squares formed from +0 in `sum` (t, or r itself); x(i) is number i.
  template <typename Element>
  void norm(uint64_t *r, Element x, int64_t from, int64_t to, uint64_t *sum) const {
    number::clear(sum, w);
    for (int64_t i = from; i < to; ++i) {
      morvel_float_mul(term, x(i), x(i), w);
      morvel_float_add(sum, sum, term, w);
    }
    morvel_float_sqrt(r, sum, outer_precision(w), root_work);
  }

  // Rows from..to-1 of column j of X += (-(v . x) / v(from)) v, v being
  // rows from..to-1 of column k of V: one reflection.
  void reflect(const RowMajor &V, int64_t k, const RowMajor &X, int64_t j, int64_t from, int64_t to) const {
    number::clear(t, w);
    for (int64_t i = from; i < to; ++i) {
      morvel_float_mul(term, V(i, k), X(i, j), w);
      morvel_float_add(t, t, term, w);
    }
    morvel_float_div(t, t, V(from, k), w);
    number::negate(t);
    for (int64_t i = from; i < to; ++i) {
      morvel_float_mul(term, t, V(i, k), w);
      morvel_float_add(X(i, j), X(i, j), term, w);
    }
  }
};

}  // namespace lumval::mex
