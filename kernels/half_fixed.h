// The high-half sum for small compile-time sizes, column by column in a
// three-word accumulator, fully unrolled. Internal to the library.
#pragma once

#include "word.h"

namespace lumval::detail {

struct Accumulator {
  u64 a0 = 0, a1 = 0, a2 = 0;  // a0 the lowest word
};

// a += x * y (all 128 bits: the low word on a0, the high word on a1).
template <bool Asm>
__attribute__((always_inline)) inline void acc_full(Accumulator &a, u64 x, u64 y) {
  const u128 p = static_cast<u128>(x) * y;
  if constexpr (Asm) {
    __asm__("add %[lo], %[a0]\n\tadc %[hi], %[a1]\n\tadc $0, %[a2]"
            : [a0] "+r"(a.a0), [a1] "+r"(a.a1), [a2] "+r"(a.a2)
            : [lo] "r"(static_cast<u64>(p)), [hi] "r"(static_cast<u64>(p >> 64))
            : "cc");
  } else {
    const u128 s = ((static_cast<u128>(a.a1) << 64) | a.a0) + p;
    a.a2 += s < p ? 1u : 0u;
    a.a0 = static_cast<u64>(s);
    a.a1 = static_cast<u64>(s >> 64);
  }
}

// a += the high word of x * y, on a1.
template <bool Asm>
__attribute__((always_inline)) inline void acc_high(Accumulator &a, u64 x, u64 y) {
  const u64 hi = static_cast<u64>((static_cast<u128>(x) * y) >> 64);
  if constexpr (Asm) {
    __asm__("add %[hi], %[a1]\n\tadc $0, %[a2]" : [a1] "+r"(a.a1), [a2] "+r"(a.a2) : [hi] "r"(hi) : "cc");
  } else {
    a.a1 += hi;
    a.a2 += a.a1 < hi ? 1u : 0u;
  }
}

// t[0 .. K+1] = the sum of x[i] * y[j] for i + j <= K and of the high words of
// those with i + j = K + 1, x and y of N words each (most significant first).
// Columns run from K + 1 down to 0; after each, the accumulator's low word is
// final.
template <int N, int K, bool Asm>
__attribute__((always_inline)) inline void half_fixed(u64 *t, const u64 *x, const u64 *y) {
  Accumulator a;
#pragma GCC unroll 64
  for (int i = 0; i < N; ++i) {
    const int j = K + 1 - i;
    if (j >= 0 && j < N) acc_high<Asm>(a, x[i], y[j]);
  }
  a.a0 = a.a1;  // the low words of column K+1 would land below t[K+1]
  a.a1 = a.a2;
  a.a2 = 0;
#pragma GCC unroll 64
  for (int c = K; c >= 0; --c) {
#pragma GCC unroll 64
    for (int i = 0; i < N; ++i) {
      const int j = c - i;
      if (j >= 0 && j < N) acc_full<Asm>(a, x[i], y[j]);
    }
    t[c + 1] = a.a0;
    a.a0 = a.a1;
    a.a1 = a.a2;
    a.a2 = 0;
  }
  t[0] = a.a0;
}

}  // namespace lumval::detail
