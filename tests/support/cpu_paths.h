// Running tests on every set of word primitives the processor runs: the
// plain C++ reference, the x86-64 one and, where the processor has BMI2 and
// ADX, that one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernels/words/cpu.h"

namespace lvtest {

// The sets this processor runs, the reference first.
std::vector<lumval::CpuPath> cpu_paths();
std::string cpu_path_name(lumval::CpuPath path);

// A parameterised fixture that runs each test on one set and returns to the
// processor's own afterwards. Instantiate with LUMVAL_ON_EACH_CPU_PATH.
class CpuPathTest : public ::testing::TestWithParam<lumval::CpuPath> {
 protected:
  void SetUp() override { lumval::force_cpu_path(GetParam()); }
  void TearDown() override { lumval::force_cpu_path(lumval::best_cpu_path()); }
};

#define LUMVAL_ON_EACH_CPU_PATH(Fixture)                                             \
  INSTANTIATE_TEST_SUITE_P(Paths, Fixture, ::testing::ValuesIn(lvtest::cpu_paths()), \
                           [](const auto &info) { return lvtest::cpu_path_name(info.param); })

// Runs body once on each set (in a plain test), then returns to the
// processor's own.
template <typename F>
void on_each_cpu_path(F body) {
  for (lumval::CpuPath path : cpu_paths()) {
    SCOPED_TRACE(cpu_path_name(path));
    lumval::force_cpu_path(path);
    body();
  }
  lumval::force_cpu_path(lumval::best_cpu_path());
}

}  // namespace lvtest
