// The high-half product of numbers: only the partial products that reach the
// stored words and the word below them; the guard word is an upper bound.
#include <array>
#include <cstddef>
#include <utility>

#include "cpu.h"
#include "half_fixed.h"
#include "lumval.h"
#include "mul_common.h"
#include "mul_rows.h"
#include "product_engine.h"
#include "word.h"

using namespace lumval;
using namespace lumval::detail;

namespace {

// Precisions up to this many words have their own unrolled kernel.
constexpr int kFixedWords = 16;

// Everything after the truncated fraction product t[0 .. n] (columns 2 .. n+1
// in full and the high words of column n+2, short of the exact product by
// less than 2n - 2 units of its last word); N = n, or 0 for any n.
template <int N>
__attribute__((always_inline)) inline u64 finish(uint64_t *c, const uint64_t *a, const uint64_t *b, u64 *t,
                                                  i64 n) {
  if constexpr (N != 0) n = N;
  const u64 ea = a[0], eb = b[0];
  u64 carry;
  if constexpr (N == 0) {
    carry = use_bmi2_adx() ? add_add_n_adx(t, t, a + 1, b + 1, n) : significand_sum(t, a + 1, b + 1, n);
  } else {
    carry = significand_sum(t, a + 1, b + 1, n);
  }
  const u64 out = normalise(c + 1, t, carry, n);

  // guard word: the tail word plus the bound 2n on what was left out
  const u64 bound = 2 * static_cast<u64>(n);
  const u64 lo = t[n] + bound;
  const u64 over = lo < bound ? 1u : 0u;
  u64 g;
  if (carry == 0) {
    g = over ? kAllOnes : lo;
  } else {
    const u64 hi = out + over;  // V = hi * 2^64 + lo
    g = hi > 1 ? kAllOnes : (hi << 63) | (lo >> 1) | (lo & 1u);
  }
  return finish_exponent(c, ea, eb, carry != 0, g);
}

template <int N>
u64 fixed_kernel(uint64_t *c, const uint64_t *a, const uint64_t *b) {
  u64 t[N + 1];
  half_fixed<N, N - 1, true>(t, a + 1, b + 1);
  return finish<N>(c, a, b, t, N);
}

using Kernel = u64 (*)(uint64_t *, const uint64_t *, const uint64_t *);
template <int... N>
constexpr std::array<Kernel, sizeof...(N)> make_table(std::integer_sequence<int, N...>) {
  return {fixed_kernel<N + 2>...};
}
constexpr auto kFixed = make_table(std::make_integer_sequence<int, kFixedWords - 1>{});

}  // namespace

extern "C" uint64_t morvel_float_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  if (n < 1) return 0;  // below one mantissa word: nothing is read or written
  const u64 sign = (a[0] ^ b[0]) & kSign;
  if constexpr (!flavour_macos) {  // the macOS flavour tests infinities in morvel_float_mul
    if (is_inf(a[0]) || is_inf(b[0])) {
      c[0] = sign | kExpMask;
      return 0;
    }
  }
  if (is_zero(a[0]) || is_zero(b[0])) {
    c[0] = sign;
    return 0;
  }
  if (n >= 2 && n <= kFixedWords && use_bmi2_adx()) return kFixed[static_cast<size_t>(n - 2)](c, a, b);
  u64 t[n + 1];
  high_half_product(t, a + 1, b + 1, n, n - 1);
  return finish<0>(c, a, b, t, n);
}
