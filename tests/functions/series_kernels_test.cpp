// The series kernels of the exponential, sine and cosine on worked cases
// whose words are fixed, one for each way through a kernel (their error
// against MPFR: accuracy_test.cpp).
#include <gtest/gtest.h>

#include "conversion/constants.h"
#include "lumval.h"
#include "tests/support/words.h"

using namespace lvtest;

namespace {

using Kernel = void (*)(const uint64_t *, uint64_t *, int64_t);

// One case for each way through a kernel, at m = 2: an argument below the
// zero test, one whose terms fall below the array, the smallest that the
// cosine's series takes (y^2/2 half a unit of the last word: the product's
// estimate rounds that tie up), sums normalised by a shift, ln 2 and pi/4 cut
// to two words (the top of the kernels' ranges: exp's sum rounds up to 2),
// sine and cosine of a negative argument, and ordinary arguments.
TEST(SeriesKernels, WorkedCases) {
  const int64_t m = 2;
  using lumval::tables::morvel_ln2, lumval::tables::piq;
  constexpr uint64_t a = 0x0123456789ABCDEFull, b = 0xFEDCBA9876543210ull, c = 0x3C0CA428C59FB71Aull,
                     d = 0x9E3779B97F4A7C15ull;
  const Words ln2(morvel_ln2, morvel_ln2 + m + 1), quarter_pi(piq, piq + m + 1);
  Words minus_quarter_pi = quarter_pi;
  minus_quarter_pi[0] |= kSign;
  const struct Case {
    Kernel kernel;
    Words x, want;
  } cases[] = {
      {morvel_array_exp, num(m, kBias - 131, {a, b}), num(m, kBias)},
      {morvel_array_exp, num(m, kBias - 130, {a, b}), num(m, kBias)},
      {morvel_array_exp, num(m, kBias - 7, {d, c}), num(m, kBias, {0x0341B10CE471257Full, 0x5E0D0869EF974C3Bull})},
      {morvel_array_exp, num(m, kBias - 1, {c, d}), num(m, kBias, {0xDA9844E18D3A0C93ull, 0xBA7C9ED4D9D57919ull})},
      {morvel_array_exp, ln2, num(m, kBias + 1)},
      {morvel_array_cos, num(m, kBias - 65, {a, b}), num(m, kBias)},
      {morvel_array_cos, num(m, kBias - 64), num(m, kBias - 1, {~0ull, 0xFFFFFFFFFFFFFFFEull})},
      {morvel_array_cos, num(m, kBias - 64, {~0ull, ~0ull}), num(m, kBias - 1, {~0ull, 0xFFFFFFFFFFFFFFFCull})},
      {morvel_array_cos, num(m, kBias - 3, {c, d}), num(m, kBias - 1, {0xF9EA5B77320AF583ull, 0x48F4A20468EA4C1Cull})},
      {morvel_array_cos, minus_quarter_pi, num(m, kBias - 1, {0x6A09E667F3BCC908ull, 0xB2FB1366EA957D3Eull})},
      {morvel_array_sin, num(m, kSign | (kBias - 65), {a, b}), num(m, kSign | (kBias - 65), {a, b})},
      {morvel_array_sin, num(m, kBias - 64, {a, b}), num(m, kBias - 64, {a, b})},
      {morvel_array_sin, num(m, kBias - 3, {c, d}), num(m, kBias - 3, {0x3ACBE24D53938E64ull, 0x46DF38180CBB93C6ull})},
      {morvel_array_sin, minus_quarter_pi, num(m, kSign | (kBias - 1), {0x6A09E667F3BCC908ull, 0xB2FB1366EA957D3Dull})},
  };
  for (const Case &k : cases) {
    Words got(m + 1, 0x5A5A);
    k.kernel(k.x.data(), got.data(), m);
    EXPECT_EQ(hex(got), hex(k.want)) << hex(k.x);
  }
}

}  // namespace
