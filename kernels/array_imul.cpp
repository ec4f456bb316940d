// Multiplication of a fixed-point array by a word: c = a * m modulo 2^(64n),
// the word carried out of word 0 returned (always below m).
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "lumval.h"

extern "C" uint64_t morvel_array_imul(uint64_t *c, const uint64_t *a, uint64_t m, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // no words: nothing is read or written
  return with_words([](auto w, auto... x) { return decltype(w)::mul_1(x...); }, c, a, n, m);
}
