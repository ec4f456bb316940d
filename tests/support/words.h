// Test support without an oracle: numbers as word vectors, numbers made by
// the library's own conversions, and random and structured operands from a
// deterministic generator.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "lumval.h"

// Defined when the tests run under AddressSanitizer (g++ or clang), which
// enlarges stack frames.
#if defined(__SANITIZE_ADDRESS__)
#define LVTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LVTEST_ASAN 1
#endif
#endif

namespace lvtest {

using Words = std::vector<uint64_t>;

inline constexpr uint64_t kBias = 0x3FFFFFFFFFFFFFFFull;
inline constexpr uint64_t kSign = 0x8000000000000000ull;
inline constexpr uint64_t kInf = 0x7FFFFFFFFFFFFFFFull;

// A number of precision n: the exponent word, then the given mantissa words,
// the rest zero.
Words num(int64_t n, uint64_t exp_word, std::initializer_list<uint64_t> mantissa = {});

// "0x3fff...:0x0000...:..." for failure messages.
std::string hex(const uint64_t *x, int64_t words);
inline std::string hex(const Words &x) { return hex(x.data(), static_cast<int64_t>(x.size())); }

// The double d as a number of precision n, exactly (morvel_float_dtolv).
inline Words from_double(double d, int64_t n) {
  Words w(static_cast<size_t>(n + 1));
  morvel_float_dtolv(d, w.data(), n);
  return w;
}

// Doubles as numbers of precision n, back to back.
inline Words run_of(const std::vector<double> &v, int64_t n) {
  Words r;
  for (double d : v) {
    const Words x = from_double(d, n);
    r.insert(r.end(), x.begin(), x.end());
  }
  return r;
}

// A decimal text as a number of precision n (morvel_float_atolv).
inline Words from_text(const char *text, int64_t n) {
  Words w(static_cast<size_t>(n + 1));
  morvel_float_atolv(text, w.data(), n);
  return w;
}

inline uint64_t bits_of(double d) { return std::bit_cast<uint64_t>(d); }

// Pieces joined into one text.
inline std::string cat(std::initializer_list<std::string> parts) {
  std::string s;
  for (const std::string &p : parts) s += p;
  return s;
}

// Deterministic generator for the tests (seed printed by the failing test).
using Rng = std::mt19937_64;

// Words that exercise carries and borrows.
uint64_t structured_word(Rng &rng);
// Mantissa words: uniformly random, or (one time in three) structured.
void random_mantissa(Rng &rng, uint64_t *m, int64_t n);
// A finite nonzero number with unbiased exponent in [lo, hi] and a random sign.
Words random_number(Rng &rng, int64_t n, int64_t lo = -64, int64_t hi = 64);

}  // namespace lvtest
