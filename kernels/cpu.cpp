#include "cpu.h"

#include <cpuid.h>

namespace lumval {

namespace detail {

int cpu_path = 0;

int probe_cpu_path() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  int path = 1;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    const bool bmi2 = (b >> 8) & 1u;
    const bool adx = (b >> 19) & 1u;
    if (bmi2 && adx) path = 2;
  }
  __atomic_store_n(&cpu_path, path, __ATOMIC_RELAXED);
  return path;
}

}  // namespace detail

void force_portable_path(bool portable) {
  if (portable) {
    __atomic_store_n(&detail::cpu_path, 1, __ATOMIC_RELAXED);
  } else {
    detail::probe_cpu_path();
  }
}

}  // namespace lumval
