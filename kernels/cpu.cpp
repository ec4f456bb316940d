/*
 * Picks the code path from CPUID and keeps it in cpu_path_now; probe_cpu_path stores
 * best_cpu_path's choice there, force_cpu_path overwrites it, both as relaxed atomic stores.
 */
#include "cpu.h"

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

CpuPath best_cpu_path() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // CPUID leaf 7 reports BMI2 in EBX bit 8 and ADX in bit 19; both are needed, and without leaf 7
  // the portable path is taken.
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    const bool bmi2 = (b >> 8) & 1u;
    const bool adx = (b >> 19) & 1u;
    if (bmi2 && adx) return CpuPath::bmi2_adx;
  }
  return CpuPath::x86_64;
}

void force_cpu_path(CpuPath path) { __atomic_store_n(&detail::cpu_path_now, static_cast<int>(path), __ATOMIC_RELAXED); }

}  // namespace lumval
