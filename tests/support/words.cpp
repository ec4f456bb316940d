/*
 * Builds, prints and draws numbers kept as word vectors: an exponent word, then n mantissa words,
 * n + 1 words in all. num lays the given words over zeros, and hex formats any run of words for
 * failure messages. The random helpers take exponent, sign and mantissa from one caller-owned
 * mt19937_64, so one seed repeats every operand in the same order.
 */
#include "tests/support/words.h"

#include <cstdio>

namespace lvtest {

Words num(int64_t n, uint64_t exp_word, std::initializer_list<uint64_t> mantissa) {
  // Mantissa words past n are dropped by the check below.
  Words w(static_cast<size_t>(n + 1), 0);
  w[0] = exp_word;
  size_t i = 1;
  for (uint64_t m : mantissa) {
    if (i < w.size()) w[i++] = m;
  }
  return w;
}

std::string hex(const uint64_t *x, int64_t words) {
  std::string s;
  char buf[24];
  for (int64_t i = 0; i < words; ++i) {
    // buf holds the colon, 16 digits and the NUL.
    std::snprintf(buf, sizeof buf, "%s%016llx", i ? ":" : "", static_cast<unsigned long long>(x[i]));
    s += buf;
  }
  return s;
}

uint64_t structured_word(Rng &rng) {
  static constexpr uint64_t kWords[] = {0,
                                        1,
                                        ~0ull,
                                        0x8000000000000000ull,
                                        0x7FFFFFFFFFFFFFFFull,
                                        0x8000000000000001ull,
                                        0x5555555555555555ull,
                                        0xAAAAAAAAAAAAAAAAull,
                                        0xFFFFFFFFFFFFFFFEull};
  return kWords[rng() % (sizeof kWords / sizeof kWords[0])];
}

void random_mantissa(Rng &rng, uint64_t *m, int64_t n) {
  // One draw picks the mode for the whole mantissa.
  const unsigned mode = rng() % 3;
  for (int64_t i = 0; i < n; ++i) m[i] = mode == 0 ? structured_word(rng) : rng();
}

Words random_number(Rng &rng, int64_t n, int64_t lo, int64_t hi) {
  Words w(static_cast<size_t>(n + 1));
  const int64_t span = hi - lo + 1;
  // With the defaults span is 129, giving exponents -64 to 64; e = 1 gives word 0 =
  // 0x4000000000000000 before the sign bit.
  const int64_t e = lo + static_cast<int64_t>(rng() % static_cast<uint64_t>(span));
  w[0] = static_cast<uint64_t>(static_cast<int64_t>(kBias) + e) | ((rng() & 1) ? kSign : 0);
  random_mantissa(rng, w.data() + 1, n);
  return w;
}

}  // namespace lvtest
