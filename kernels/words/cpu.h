// The one decision of the library about the processor: which set of word
// primitives (primitives.h) the kernels run on. The processor is asked once, on
// the first call that needs the answer; the tests can force any set the
// processor can run.
#pragma once

#include "kernels/words/primitives.h"

namespace lumval {

enum class CpuPath : int {
  reference = 1,    // words::Ref: plain C++
  x86_64 = 2,       // words::X86
  bmi2_adx = 3,     // words::Bmi2
  avx512_ifma = 4,  // words::Bmi2 with the schoolbook product on AVX-512 IFMA
};
static_assert(static_cast<int>(CpuPath::avx512_ifma) == words::kIfmaPath);

namespace detail {
// cpu_path_now (primitives.h): 0 until the processor was asked, then a CpuPath.
CpuPath probe_cpu_path();
}  // namespace detail

// The fastest set this processor runs.
CpuPath best_cpu_path();

// The set the kernels run on: the fastest one, unless a test forced another.
inline CpuPath cpu_path() {
  const int p = __atomic_load_n(&detail::cpu_path_now, __ATOMIC_RELAXED);
  if (p == 0) [[unlikely]]
    return detail::probe_cpu_path();
  return static_cast<CpuPath>(p);
}

// Calls f(set, args...) with the word set of cpu_path() (a words::Ref,
// words::X86 or words::Bmi2 value; the IFMA path runs the BMI2/ADX set, whose
// schoolbook products look at the path) and returns what it returns. The
// BMI2/ADX set is called inline; the others, and the first call that asks the
// processor, go through one call out of line, so that the common case costs
// one load and one comparison. f should be a lambda without captures:
//   with_words([](auto w, auto... a) { return kernel<decltype(w)>(a...); }, c, a, b, n)
template <class F, class... A>
[[gnu::noinline, gnu::cold]] decltype(auto) with_other_words(F f, A... args) {
  switch (cpu_path()) {
    case CpuPath::bmi2_adx:
    case CpuPath::avx512_ifma:
      return f(words::Bmi2{}, args...);
    case CpuPath::x86_64:
      return f(words::X86{}, args...);
    default:
      return f(words::Ref{}, args...);
  }
}
template <class F, class... A>
LUMVAL_ALWAYS_INLINE decltype(auto) with_words(F f, A... args) {
  if (__atomic_load_n(&detail::cpu_path_now, __ATOMIC_RELAXED) >= static_cast<int>(CpuPath::bmi2_adx)) [[likely]] {
    return f(words::Bmi2{}, args...);
  }
  return with_other_words(f, args...);
}

// with_words for a kernel template K<W>(args...).
#define LUMVAL_WITH_WORDS(K, ...) \
  ::lumval::with_words([](auto w, auto... a) { return K<decltype(w)>(a...); }, __VA_ARGS__)

// Test hook: run on the given set (one the processor runs), or with
// best_cpu_path() again. Not for concurrent use.
void force_cpu_path(CpuPath path);

}  // namespace lumval
