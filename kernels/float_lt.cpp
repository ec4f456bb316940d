// Comparison: orders numbers by their words alone.
#include <utility>

#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

extern "C" int64_t morvel_float_lt(const uint64_t *a, const uint64_t *b, int64_t n) {
  const u64 sa = sign_of(a[0]);
  if (sa != sign_of(b[0])) return sa ? 1 : 0;
  if (sa) std::swap(a, b);  // both negative: the larger magnitude is the smaller number
  const u64 ea = exp_field(a[0]);
  const u64 eb = exp_field(b[0]);
  if (ea != eb) return ea < eb ? 1 : 0;
  if (ea == 0) return 0;  // two zeros of one sign
  // the comparison has one form on every processor; below n = 1 the
  // exponent words alone decide
  return words::Ref::cmp(a + 1, b + 1, n) < 0 ? 1 : 0;
}
