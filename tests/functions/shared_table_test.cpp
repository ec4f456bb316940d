// A reciprocal table filled in advance is only read: eight threads share one
// through log, atan and pow and get, word for word, the results of one
// thread, and the table is left as it was. Built with ThreadSanitizer (the
// routines that fill and read the table instrumented), which fails the run
// on any race.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "lumval.h"

namespace {

using Words = std::vector<uint64_t>;

constexpr int64_t kN = 6, kW = kN + 2;
constexpr int kThreads = 8;

Words number(double v) {
  Words x(kN + 1);
  morvel_float_dtolv(v, x.data(), kN);
  return x;
}

// The results of every function at every argument, in one run of words.
Words run(uint64_t *table, int rotate) {
  static const double kArgs[] = {0.3, 0.7, 0.97, 1.01, 1.5, 2.75, 10.0, 123.25, 1e-5, 7e9};
  constexpr int kCount = sizeof kArgs / sizeof kArgs[0];
  const Words y = number(1.375);
  Words out, r(kN + 1), work(3 * kN + 6);
  for (int i = 0; i < kCount; ++i) {
    const Words x = number(kArgs[(i + rotate) % kCount]);
    out.push_back(morvel_float_log(r.data(), x.data(), kN, work.data(), table));
    out.insert(out.end(), r.begin(), r.end());
    out.push_back(morvel_float_atan(r.data(), x.data(), kN, work.data(), table));
    out.insert(out.end(), r.begin(), r.end());
    out.push_back(morvel_float_pow(r.data(), x.data(), y.data(), kN, work.data(), table));
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

TEST(SharedTable, FilledInAdvanceServesManyThreads) {
  Words table(500 * kW);
  morvel_init_reciprocal_table(table.data(), kW);
  const Words filled = table;
  std::vector<Words> want(kThreads);
  for (int t = 0; t < kThreads; ++t) want[t] = run(table.data(), t);

  std::vector<Words> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int rep = 0; rep < 3; ++rep) got[t] = run(table.data(), t);
    });
  }
  for (std::thread &th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], want[t]) << "thread " << t;
  EXPECT_EQ(table, filled) << "the table is never written";
}

}  // namespace
