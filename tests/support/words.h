// Test support without an oracle: numbers as word vectors, and random and
// structured operands from a deterministic generator.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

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

// Deterministic generator for the tests (seed printed by the failing test).
using Rng = std::mt19937_64;

// Words that exercise carries and borrows.
uint64_t structured_word(Rng &rng);
// Mantissa words: uniformly random, or (one time in three) structured.
void random_mantissa(Rng &rng, uint64_t *m, int64_t n);
// A finite nonzero number with unbiased exponent in [lo, hi] and a random sign.
Words random_number(Rng &rng, int64_t n, int64_t lo = -64, int64_t hi = 64);

}  // namespace lvtest
