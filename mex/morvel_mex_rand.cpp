// morvel_mex_rand(out, cnt, w): cnt pseudo-random numbers from the C library's
// rand, which is never seeded here: the draws continue the process's sequence.
//
// Each number takes 2w+1 draws. Mantissa word j (1..w) is a * 2^32 + b from
// two draws a, b; one more draw r gives the double d = r * (the double
// nearest 1/RAND_MAX), in [0, 1]. The number is d with the random words
// below its 53 significant bits: d's biased exponent re-biased to the
// number's, d's 52 fraction bits on top of word 1 above the random word's top
// 12 bits. A draw r = 0 gives the exponent word 0x3FFFFFFFFFFFFC00, a
// positive number near 2^-1023; r = RAND_MAX gives a number in [1, 1 + 2^-52).
#include <bit>
#include <cstdlib>

#include "mex/number_runs.h"

namespace {

// The double nearest 1/RAND_MAX of the flavour's C library
// (lumval::flavour_rand_max: 32767 on Windows, 2^31 - 1 on Linux and macOS),
// with the bits the design gives for each.
constexpr double scale = 1.0 / lumval::flavour_rand_max;
static_assert(std::bit_cast<uint64_t>(1.0 / 32767) == 0x3F00002000400080);
static_assert(std::bit_cast<uint64_t>(1.0 / 2147483647) == 0x3E00000000200000);

// One draw, kept in the flavour's range on any C library.
uint64_t draw() { return lumval::outer_rand(std::rand()); }

}  // namespace

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  using namespace lumval::mex;
  const Frame f{"morvel_mex_rand", nlhs, nrhs, prhs};
  f.need_arguments(3, "out, cnt, w");
  const uint64_t w = f.run_precision(2, 1);
  const uint64_t cnt = f.size(1, "cnt");
  uint64_t *out = f.run(0, "out", cnt, w, "cnt numbers of w+1 words");
  for (uint64_t i = 0; i < cnt; ++i) {
    uint64_t *x = nth(out, i, w);
    for (uint64_t j = 1; j <= w; ++j) {
      const uint64_t a = draw();
      x[j] = (a << 32) + draw();
    }
    const uint64_t d = std::bit_cast<uint64_t>(static_cast<double>(draw()) * scale);
    x[0] = (d >> 52) + 0x3FFFFFFFFFFFFC00;
    x[1] = (d << 12) | (x[1] >> 52);
  }
}
