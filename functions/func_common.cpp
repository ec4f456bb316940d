// The conversions between numbers and fixed-point arrays that the series run
// on, and two word operations of their Horner steps.
#include "functions/func_common.h"

#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

// dst = 1.f * 2^e as a fixed-point array of w words, truncated toward zero,
// the integer word taken modulo 2^64. The significand 1, x[1], .., x[w-1] is
// a w-word integer S = 1.f * 2^(64(w-1)); the array is S shifted by e bits,
// right for e < 0 (the series' case) and left for e >= 0.
extern "C" void morvel_lumval_to_array(const uint64_t *x, int64_t e, uint64_t *dst, int64_t w) {
  e = outer_int(e);
  w = outer_int(w);
  if (w < 1) return;
  if (e < 0) {
    // -e = 64q + b: S moves down by q words and b bits, zeros entering above
    // (-e taken unsigned, so that e = INT64_MIN is a shift like any other)
    const u64 down = u64{0} - static_cast<u64>(e);
    if (down > static_cast<u64>(64 * (w - 1))) {
      words::fill(dst, w, 0);
      return;
    }
    const i64 q = static_cast<i64>(down / 64);
    const unsigned b = static_cast<unsigned>(down % 64);
    words::fill(dst, q, 0);
    if (b == 0) {
      dst[q] = 1;
      words::copy(dst + q + 1, x + 1, w - q - 1);
    } else {
      dst[q] = 0;  // 1 >> b
      if (q + 1 < w) words::Ref::rshift(dst + q + 1, x + 1, w - q - 1, b, 1);
    }
  } else {
    // e = 64q + b: S moves up by q words and b bits, zeros entering below
    const i64 q = e / 64;
    const unsigned b = static_cast<unsigned>(e % 64);
    if (q >= w) {
      words::fill(dst, w, 0);
      return;
    }
    if (q == 0) {  // S's leading 1 stays in word 0
      if (b == 0) {
        dst[0] = 1;
        words::copy(dst + 1, x + 1, w - 1);
      } else {
        dst[0] = (u64{1} << b) | (w > 1 ? words::Ref::lshift(dst + 1, x + 1, w - 1, b) : 0);
      }
    } else if (b == 0) {
      words::copy(dst, x + q, w - q);
    } else {
      words::Ref::lshift(dst, x + q, w - q, b);
    }
    words::fill(dst + w - q, q, 0);
  }
}

// The array a (integer word a0, fraction words 1 .. n) becomes the number
// nearest below it: p = the index of a0's top bit, the n+1 words move right
// by p bits, the implicit one drops off and the last p bits are cut.
// An integer word of 0 normalises the fraction instead (the value is kept
// exactly, zero bits entering from below), and a zero array becomes +0.
extern "C" void morvel_array_to_lumval(uint64_t *a, int64_t n) {
  n = outer_int(n);
  if (n < 0) return;
  const u64 a0 = a[0];
  if (a0 == 1) {
    a[0] = kOne;
    return;
  }
  if (a0 >= 2) {
    const unsigned p = static_cast<unsigned>(top_bit(a0));
    if (n >= 1) words::Ref::rshift(a + 1, a + 1, n, p, a0);
    a[0] = kOne + p;
    return;
  }
  // a0 = 0: the first set bit of the fraction becomes the implicit one
  i64 j = 1;
  while (j <= n && a[j] == 0) ++j;
  if (j > n) {
    a[0] = 0;
    return;
  }
  // the words j .. n move up by j-1 words and b bits, zeros entering below
  const unsigned b = static_cast<unsigned>(clz(a[j])) + 1;  // 1 .. 64
  if (b == 64) {
    words::copy(a + 1, a + j + 1, n - j);
    words::fill(a + n - j + 1, j, 0);
  } else {
    words::Ref::lshift(a + 1, a + j, n - j + 1, b);
    words::fill(a + n - j + 2, j - 1, 0);
  }
  a[0] = kOne - static_cast<u64>(64 * (j - 1)) - b;
}

extern "C" void morvel_array_2s_complement(const uint64_t *src, uint64_t *dst, int64_t w) {
  w = outer_int(w);
  if (w < 1) return;
  one_minus_fraction(dst, src, w);
}

extern "C" void morvel_sll_onebit(uint64_t *a, int64_t w) {
  w = outer_int(w);
  if (w < 1) return;
  shift_left_1(a, w);
}
