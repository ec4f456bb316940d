#include "kernels/words/cpu.h"

#include <cpuid.h>

namespace lumval {

namespace detail {

int cpu_path_now = 0;

CpuPath probe_cpu_path() {
  const CpuPath path = best_cpu_path();
  __atomic_store_n(&cpu_path_now, static_cast<int>(path), __ATOMIC_RELAXED);
  return path;
}

}  // namespace detail

namespace {

// Whether the system saves and restores the AVX-512 registers (the SSE, AVX,
// mask and both halves of the 512-bit state enabled in XCR0).
bool avx512_state_enabled() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || ((c >> 27) & 1u) == 0) return false;  // OSXSAVE
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 0xE6u) == 0xE6u;
}

}  // namespace

CpuPath best_cpu_path() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    const bool bmi2 = (b >> 8) & 1u;
    const bool adx = (b >> 19) & 1u;
    const bool ifma = ((b >> 16) & 1u) && ((b >> 21) & 1u) && ((b >> 30) & 1u) && ((c >> 1) & 1u);  // F, IFMA, BW, VBMI
    if (bmi2 && adx && ifma && avx512_state_enabled()) return CpuPath::avx512_ifma;
    if (bmi2 && adx) return CpuPath::bmi2_adx;
  }
  return CpuPath::x86_64;
}

void force_cpu_path(CpuPath path) { __atomic_store_n(&detail::cpu_path_now, static_cast<int>(path), __ATOMIC_RELAXED); }

}  // namespace lumval
