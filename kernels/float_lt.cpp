// Comparison: orders numbers by their words alone.
#include "lumval.h"
#include "word.h"

using namespace lumval;

extern "C" int64_t morvel_float_lt(const uint64_t *a, const uint64_t *b, int64_t n) {
  const u64 sa = sign_of(a[0]);
  if (sa != sign_of(b[0])) return sa ? 1 : 0;
  if (sa) {  // both negative: the larger magnitude is the smaller number
    const uint64_t *t = a;
    a = b;
    b = t;
  }
  const u64 ea = exp_field(a[0]);
  const u64 eb = exp_field(b[0]);
  if (ea != eb) return ea < eb ? 1 : 0;
  if (ea == 0) return 0;  // two zeros of one sign
  for (int64_t i = 1; i <= n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? 1 : 0;
  }
  return 0;
}
