// The high-half product of numbers: only the partial products that reach the
// stored words and the word below them; the guard word is an upper bound.
#include "kernels/mul_common.h"
#include "kernels/products/engine.h"
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

// Everything after the truncated fraction product t[0 .. n] (columns 2 .. n+1
// in full and the high words of column n+2, short of the exact product by
// less than 2n - 2 units of its last word).
template <class W>
LUMVAL_ALWAYS_INLINE u64 finish(u64 *c, const u64 *a, const u64 *b, u64 *t, i64 n) {
  const u64 carry = significand_sum<W>(t, a + 1, b + 1, n);
  const u64 out = normalise<W>(c + 1, t, carry, n);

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
  return finish_exponent(c, a[0], b[0], carry != 0, g);
}

// The whole kernel unrolled for n = N.
template <class W>
struct Fixed {
  template <int N>
  struct Size {
    static u64 run(u64 *c, const u64 *a, const u64 *b) {
      u64 t[N + 1];
      if (N >= words::kFixedSqrWords && a == b) {
        words::half_fixed_sqr<N, N - 1, W>(t, a + 1);
      } else {
        words::half_fixed<N, N - 1, W>(t, a + 1, b + 1);
      }
      return finish<W>(c, a, b, t, N);
    }
  };
};

template <class W>
u64 mul_h(u64 *c, const u64 *a, const u64 *b, i64 n) {
  if (mul_special<MulEntry::high_half>(c, a[0], b[0])) return 0;
  if (n <= kFixedKernelWords) {
    static constexpr auto kKernels = words::kFixedTable<Fixed<W>::template Size, 1, kFixedKernelWords>;
    return kKernels[static_cast<size_t>(n - 1)](c, a, b);
  }
  u64 t[n + 1];
  high_half_product<W>(t, a + 1, b + 1, n, n - 1);
  return finish<W>(c, a, b, t, n);
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_float_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // nothing is read or written
  return LUMVAL_WITH_WORDS(detail::mul_h, c, a, b, n);
}
