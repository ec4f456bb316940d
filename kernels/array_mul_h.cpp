// High-half product of two fixed-point arrays: columns 0 .. n in full and the
// high words of column n+1, rounded up on the word below the result when that
// estimate reaches one half.
#include <array>
#include <cstddef>
#include <utility>

#include "cpu.h"
#include "half_fixed.h"
#include "lumval.h"
#include "mul_rows.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;
using namespace lumval::detail;

namespace {

// Widths up to this many words have their own unrolled kernel.
constexpr int kFixedWords = 16;

// c = e[1 .. n], plus one unit of the last word when e[n+1], the estimate of
// the word below, is at least one half; a carry out of the integer word has
// nowhere to go and is dropped. Returns e[0].
template <int N>
__attribute__((always_inline)) inline u64 finish(uint64_t *c, u64 *e, i64 n) {
  if constexpr (N != 0) n = N;
  if (e[n + 1] >= kSign) add_1(e + 1, n, 1);
#pragma GCC unroll 16
  for (i64 k = 0; k < n; ++k) c[k] = e[k + 1];
  return e[0];
}

template <int N>
u64 fixed_kernel(uint64_t *c, const uint64_t *a, const uint64_t *b) {
  u64 e[N + 2];
  half_fixed<N, N, true>(e, a, b);
  return finish<N>(c, e, N);
}

using Kernel = u64 (*)(uint64_t *, const uint64_t *, const uint64_t *);
template <int... N>
constexpr std::array<Kernel, sizeof...(N)> make_table(std::integer_sequence<int, N...>) {
  return {fixed_kernel<N + 3>...};
}
constexpr auto kFixed = make_table(std::make_integer_sequence<int, kFixedWords - 2>{});

}  // namespace

extern "C" uint64_t morvel_array_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  if (n < 1) return 0;  // no words: nothing is read or written
  if (n >= 3 && n <= kFixedWords && use_bmi2_adx()) return kFixed[static_cast<size_t>(n - 3)](c, a, b);
  u64 e[n + 2];  // estimate of product words 0 .. n+1
  high_half_product(e, a, b, n, n);
  return finish<0>(c, e, n);
}
