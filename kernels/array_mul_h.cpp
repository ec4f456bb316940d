// High-half product of two fixed-point arrays: columns 0 .. n in full and the
// high words of column n+1, rounded up on the word below the result when that
// estimate reaches one half.
#include "kernels/products/engine.h"
#include "kernels/settings/limits.h"
#include "kernels/words/cpu.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

namespace lumval::detail {
namespace {

// c = e[1 .. n], plus one unit of the last word when e[n+1], the estimate of
// the word below, rounds up; a carry out of the integer word has nowhere to
// go and is dropped. Returns e[0].
template <class W>
LUMVAL_ALWAYS_INLINE u64 finish(u64 *c, u64 *e, i64 n) {
  if (estimate_rounds_up(e[n + 1])) W::add_1(e + 1, e + 1, n, 1);
  words::copy(c, e + 1, n);
  return e[0];
}

// The whole kernel unrolled for n = N.
template <class W>
struct Fixed {
  template <int N>
  struct Size {
    static u64 run(u64 *c, const u64 *a, const u64 *b) {
      u64 e[N + 2];
      if (N >= words::kFixedSqrWords && a == b) {
        words::half_fixed_sqr<N, N, W>(e, a);
      } else {
        words::half_fixed<N, N, W>(e, a, b);
      }
      return finish<W>(c, e, N);
    }
  };
};

template <class W>
u64 mul_h(u64 *c, const u64 *a, const u64 *b, i64 n) {
  if (n <= kFixedKernelWords) {
    static constexpr auto kKernels = words::kFixedTable<Fixed<W>::template Size, 1, kFixedKernelWords>;
    return kKernels[static_cast<size_t>(n - 1)](c, a, b);
  }
  u64 e[n + 2];  // estimate of product words 0 .. n+1
  high_half_product<W>(e, a, b, n, n);
  return finish<W>(c, e, n);
}

}  // namespace
}  // namespace lumval::detail

extern "C" uint64_t morvel_array_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n) {
  using namespace lumval;
  if (n < kMinPrecision) return 0;  // no words: nothing is read or written
  return LUMVAL_WITH_WORDS(detail::mul_h, c, a, b, n);
}
