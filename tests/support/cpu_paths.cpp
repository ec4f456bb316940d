/*
 * Lists the word-primitive sets to test by comparing best_cpu_path against each optional set,
 * relying on the CpuPath ordering. A processor whose best set is avx512_ifma therefore also tests
 * bmi2_adx.
 */
#include "tests/support/cpu_paths.h"

namespace lvtest {

std::vector<lumval::CpuPath> cpu_paths() {
  std::vector<lumval::CpuPath> paths = {lumval::CpuPath::reference, lumval::CpuPath::x86_64};
  const lumval::CpuPath best = lumval::best_cpu_path();
  if (best >= lumval::CpuPath::bmi2_adx) paths.push_back(lumval::CpuPath::bmi2_adx);
  if (best >= lumval::CpuPath::avx512_ifma) paths.push_back(lumval::CpuPath::avx512_ifma);
  return paths;
}

std::string cpu_path_name(lumval::CpuPath path) {
  switch (path) {
    case lumval::CpuPath::reference:
      return "reference";
    case lumval::CpuPath::x86_64:
      return "x86_64";
    case lumval::CpuPath::bmi2_adx:
      return "bmi2_adx";
    case lumval::CpuPath::avx512_ifma:
      return "avx512_ifma";
  }
  // Reached only for a value outside the named enumerators, since every case returns.
  return "unknown";
}

}  // namespace lvtest
