// A pseudo-random number in [1, 2) from the C library's generator rand():
// three draws a, b, c per mantissa word, in word order, as
// (a << 33) | (b << 2) | (c >> 29); the exponent word is written last.
// The generator is never seeded here.
#include <cstdlib>

#include "kernels/words/scalar.h"
#include "lumval.h"

extern "C" void morvel_float_rand(uint64_t *r, int64_t n) {
  using namespace lumval;
  n = outer_int(n);
  if (n < 1) return;
  for (int64_t i = 1; i <= n; ++i) {
    const u64 a = outer_rand(std::rand());
    const u64 b = outer_rand(std::rand());
    const u64 c = outer_rand(std::rand());
    r[i] = (a << 33) | (b << 2) | (c >> 29);
  }
  r[0] = kBias;
}
