// Choice between the BMI2/ADX code paths (mulx, adcx, adox) and the portable
// unsigned __int128 paths. Both give identical bits; the choice is made from
// CPUID on first use and can be forced to the portable path by the tests.
#pragma once

namespace lumval {

namespace detail {
// 0 = not yet probed, 1 = portable, 2 = BMI2/ADX
extern int cpu_path;
int probe_cpu_path();
}  // namespace detail

// True when the kernels may use mulx/adcx/adox.
inline bool use_bmi2_adx() {
  int p = __atomic_load_n(&detail::cpu_path, __ATOMIC_RELAXED);
  if (__builtin_expect(p == 0, 0)) p = detail::probe_cpu_path();
  return p == 2;
}

// Test hook: force the portable path (true) or return to the CPU's choice.
void force_portable_path(bool portable);

}  // namespace lumval
