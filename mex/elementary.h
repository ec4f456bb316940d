// The elementary function gateways: each makes one call of the library
// function of its name on the caller's storage (the result, the operands, the
// work array and, for log, atan and pow, the reciprocal table) and drops the
// guard word: nothing is rounded. An argument the function would answer by
// ending the process is refused first (lumval:<gateway>:domain) with the
// library's own status-returning domain test.
#pragma once

#include "functions/precheck.h"
#include "gateway.h"

namespace lumval::mex {

// The series functions keep fixed-point arrays of n+2 words, at most 1024.
inline constexpr uint64_t max_function_precision = 1022;

// A function gateway's arguments: r = f(x) or f(x, y) at precision n.
struct FunctionArguments {
  uint64_t n;
  uint64_t *r;
  const uint64_t *x, *y;  // y: pow only
  uint64_t *work, *table;  // table: log, atan and pow
};

// Where a gateway's arguments lie and how large its work array is: r, x,
// [y,] n, work[, table], the work array work_per_n * n + work_extra words.
struct FunctionShape {
  bool y, table;
  uint64_t work_per_n, work_extra;
};

inline FunctionArguments function_arguments(const Frame &f, const FunctionShape &s) {
  const int at_n = s.y ? 3 : 2, at_work = at_n + 1, at_table = at_work + 1;
  const char *names = s.y ? "r, x, y, n, work, table" : s.table ? "r, x, n, work, table" : "r, x, n, work";
  f.need_arguments(s.table ? at_table + 1 : at_work + 1, names);
  FunctionArguments a{};
  a.n = f.precision(at_n, "n", 2, max_function_precision);
  a.r = f.number(0, "r", a.n);
  a.x = f.number(1, "x", a.n);
  if (s.y) a.y = f.number(2, "y", a.n);
  char rule[32];
  std::snprintf(rule, sizeof rule, "%llun+%llu", static_cast<unsigned long long>(s.work_per_n),
                static_cast<unsigned long long>(s.work_extra));
  a.work = f.storage(at_work, "work", s.work_per_n * a.n + s.work_extra, rule);
  if (s.table) a.table = f.storage(at_table, "table", 500 * (a.n + 2), "500 rows of n+2 words");
  // The work array and the table are written during the call: they must not
  // be any of the numbers, nor each other.
  f.apart(at_work, "work", 0, "r");
  f.apart(at_work, "work", 1, "x");
  if (s.y) f.apart(at_work, "work", 2, "y");
  if (s.table) {
    f.apart(at_table, "table", 0, "r");
    f.apart(at_table, "table", 1, "x");
    if (s.y) f.apart(at_table, "table", 2, "y");
    f.apart(at_table, "table", at_work, "work");
  }
  return a;
}

}  // namespace lumval::mex
