// Subtraction of two fixed-point arrays: c = a - b modulo 2^(64n), the borrow
// out of word 0 returned.
#include "kernels/settings/limits.h"
#include "kernels/words/primitives.h"
#include "lumval.h"

extern "C" uint64_t morvel_array_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // no words: nothing is read or written
  // the sbb chain has one form on every x86-64 processor: no set to choose
  return words::X86::sub_n(c, a, b, n);
}
