// The elementary function gateways: each makes one call of the library
// function of its name on the caller's storage (the result, the operands, the
// work array and, for log, atan and pow, the reciprocal table) and drops the
// guard word: nothing is rounded. An argument the function would answer by
// ending the process is refused first (lumval:<gateway>:domain) with the
// library's own status-returning domain test.
#pragma once

#include <algorithm>

#include "functions/domain_checks.h"
#include "mex/gateway.h"

namespace lumval::mex {

// A function gateway's arguments: r = f(x) or f(x, y) at precision n.
struct FunctionArguments {
  uint64_t n;
  uint64_t *r;
  const uint64_t *x, *y;   // y: pow only
  uint64_t *work, *table;  // table: log, atan and pow
};

// Where a gateway's arguments lie and how large its work array is: r, x,
// [y,] n, work[, table], the work array work_per_n * n + work_extra words.
struct FunctionShape {
  bool y, table;
  uint64_t work_per_n, work_extra;
};

// A reciprocal table serves one precision: row i (n+2 words from word
// i(n+2)) holds 1/(2i+1) once filled, and its words 0 and 1 are then 0 and
// floor(2^64/(2i+1)) at every n (the rounding of the last word never reaches
// word 1). An all-zero table, or one whose rows are each empty (word 1 zero)
// or hold those two words, is one the library may use at this n; a table
// filled at another precision has rows out of place, and the library would
// take them for filled rows of this one. Returns the first row that fails,
// or -1.
inline int64_t misplaced_table_row(const uint64_t *table, uint64_t n) {
  if (table[0] == 0) return -1;  // not yet initialised: the library clears it
  const uint64_t w = n + 2;
  if (table[0] != 1 || std::any_of(table + 1, table + w, [](uint64_t word) { return word != 0; })) return 0;
  for (uint64_t i = 1; i < static_cast<uint64_t>(kReciprocalStoredRows); ++i) {
    const uint64_t *row = table + i * w;
    if (row[0] != 0 || (row[1] != 0 && row[1] != UINT64_MAX / (2 * i + 1))) return static_cast<int64_t>(i);
  }
  return -1;
}

inline FunctionArguments function_arguments(const Frame &f, const FunctionShape &s) {
  const int at_n = s.y ? 3 : 2, at_work = at_n + 1, at_table = at_work + 1;
  const char *names = s.y ? "r, x, y, n, work, table" : s.table ? "r, x, n, work, table" : "r, x, n, work";
  f.need_arguments(s.table ? at_table + 1 : at_work + 1, names);
  FunctionArguments a{};
  a.n = f.precision(at_n, "n", 2, kMaxBufferedPrecision);
  a.r = f.number(0, "r", a.n);
  a.x = f.number(1, "x", a.n);
  if (s.y) a.y = f.number(2, "y", a.n);
  char rule[32];
  std::snprintf(rule, sizeof rule, "%llun+%llu", static_cast<unsigned long long>(s.work_per_n),
                static_cast<unsigned long long>(s.work_extra));
  a.work = f.storage(at_work, "work", s.work_per_n * a.n + s.work_extra, rule);
  if (s.table) a.table = f.storage(at_table, "table", kReciprocalRows * (a.n + 2), "500 rows of n+2 words");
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
    const int64_t row = misplaced_table_row(a.table, a.n);
    if (row >= 0)
      f.fail("table",
             "argument %d (table) was filled at another precision (row %lld is not 1/%lld in n+2 words): each "
             "precision needs a table of its own, all zero the first time",
             at_table + 1, static_cast<long long>(row), static_cast<long long>(2 * row + 1));
  }
  return a;
}

}  // namespace lumval::mex
