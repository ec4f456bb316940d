// What the matrix gateways share: the limits of their sizes, storage that two
// arguments must not share, heap scratch, and numbers in a run.
//
// A matrix gateway walks elements, rows, columns and words with counters that
// stay below 2^31: every size, element count and word count of a call is
// checked against that limit before anything is touched, so a product of
// sizes never wraps. Scratch taken from the heap is checked; the gateway
// releases it on every path, before it raises an error of its own.
#pragma once

#include <cstdlib>
#include <initializer_list>

#include "gateway.h"

namespace lumval::mex {

// ---- sizes -------------------------------------------------------------------

// Sizes, element counts and word counts stay below 2^31.
inline constexpr uint64_t size_limit = uint64_t{1} << 31;

// The product of the factors, held at 2^64 - 1 instead of wrapping.
inline uint64_t saturating_product(std::initializer_list<uint64_t> factors) {
  unsigned __int128 p = 1;
  for (uint64_t x : factors) {
    p *= x;
    if (p > UINT64_MAX) p = UINT64_MAX;
  }
  return static_cast<uint64_t>(p);
}

// The product of the factors, which `rule` names (e.g. "m*n*(w+1)"), refused
// with lumval:<gateway>:limit when it reaches 2^31.
inline uint64_t below_limit(const Frame &f, const char *rule, std::initializer_list<uint64_t> factors) {
  const uint64_t p = saturating_product(factors);
  if (p >= size_limit)
    f.fail("limit", "%s is %llu%s; it must stay below 2^31", rule, static_cast<unsigned long long>(p),
           p == UINT64_MAX ? " or more" : "");
  return p;
}

// The precision w of a matrix gateway: at least 2 (the arithmetic), and w+1
// words below 2^31.
inline uint64_t matrix_precision(const Frame &f, int i) { return f.precision(i, "w", 2, size_limit - 2); }

// ---- storage that must not be shared ----------------------------------------

// The storage of a used argument: its words [begin, begin + words).
struct Span {
  int index;  // argument position, from 0
  const char *name;
  const uint64_t *begin;
  uint64_t words;
};

// Refuses, with lumval:<gateway>:shared, two arguments whose used storage
// overlaps (MATLAB and Octave hand a gateway the same storage for two
// variables that share a value): the gateway would read what it has written.
// Empty spans share nothing.
inline void distinct(const Frame &f, std::initializer_list<Span> spans) {
  for (auto a = spans.begin(); a != spans.end(); ++a)
    for (auto b = a + 1; b != spans.end(); ++b)
      if (a->words != 0 && b->words != 0 && a->begin < b->begin + b->words && b->begin < a->begin + a->words)
        f.fail("shared", "arguments %d (%s) and %d (%s) must not share storage", a->index + 1, a->name,
               b->index + 1, b->name);
}

// ---- heap scratch ------------------------------------------------------------

// `words` zeroed words of heap scratch for one call, or a MATLAB error
// (lumval:<gateway>:memory) when they cannot be had. Zeroed, so that no
// result (not even the mantissa words of a zero) depends on what the memory
// held before. The caller releases it with std::free on every path and holds
// nothing else that needs releasing when it asks.
inline uint64_t *scratch(const Frame &f, uint64_t words) {
  void *p = words <= SIZE_MAX / 8 ? std::calloc(words == 0 ? 1 : words, 8) : nullptr;
  if (p == nullptr)
    f.fail("memory", "cannot allocate %llu words of scratch", static_cast<unsigned long long>(words));
  return static_cast<uint64_t *>(p);
}

// ---- numbers -----------------------------------------------------------------

// A number of precision w is w+1 words; `s` below is always w+1.
namespace number {

inline constexpr uint64_t one_exponent = 0x3FFFFFFFFFFFFFFF;
inline constexpr uint64_t sign_bit = 0x8000000000000000;

inline void copy(uint64_t *to, const uint64_t *from, int64_t s) {
  std::memcpy(to, from, static_cast<size_t>(s) * 8);
}
// +0, every word cleared.
inline void clear(uint64_t *x, int64_t s) { std::memset(x, 0, static_cast<size_t>(s) * 8); }
inline void set_one(uint64_t *x, int64_t s) {
  clear(x, s);
  x[0] = one_exponent;
}
// to = |from|: the words copied, the sign bit cleared.
inline void magnitude(uint64_t *to, const uint64_t *from, int64_t s) {
  copy(to, from, s);
  to[0] &= ~sign_bit;
}
inline void negate(uint64_t *x) { x[0] ^= sign_bit; }
inline bool is_zero(const uint64_t *x) { return (x[0] << 1) == 0; }
// Exchanges two numbers through `via`, one word at a time.
inline void exchange(uint64_t *a, uint64_t *b, uint64_t *via, int64_t s) {
  copy(via, a, s);
  copy(a, b, s);
  copy(b, via, s);
}

}  // namespace number

// An r x c matrix of numbers in row-major layout: element (i, j) is number
// i*c + j of the run.
struct RowMajor {
  uint64_t *base;
  int64_t cols;
  int64_t s;  // words per number
  uint64_t *operator()(int64_t i, int64_t j) const { return base + (i * cols + j) * s; }
};

// Number i of a run.
struct Run {
  uint64_t *base;
  int64_t s;
  uint64_t *operator[](int64_t i) const { return base + i * s; }
};

}  // namespace lumval::mex
