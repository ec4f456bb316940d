// Named constants: a number copied from one of the constant tables, so it is
// the constant truncated toward zero at the precision asked for.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "conversion/constants.h"
#include "conversion/reader_status.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

struct Named {
  const char *name;
  const u64 *table;
};

// Tested in this order; the whole text must match, byte for byte.
constexpr Named kNames[] = {
    {"PI", tables::pi},          {"pi", tables::pi},          {"E", tables::e},           {"e", tables::e},
    {"NAPIER", tables::e},       {"napier", tables::e},       {"LN10", tables::ln10},     {"ln10", tables::ln10},
    {"LN2", tables::morvel_ln2}, {"ln2", tables::morvel_ln2}, {"atan_h", tables::atan_h}, {"atan_q", tables::atan_q},
    {"G", tables::gamma},        {"g", tables::gamma},
};

}  // namespace

namespace lumval::detail {

const u64 *constant_table(const char *name, size_t length) {
  for (const Named &c : kNames) {
    if (std::strlen(c.name) == length && std::memcmp(name, c.name, length) == 0) return c.table;
  }
  return nullptr;
}

void unknown_constant(const char *name, size_t length) {
  std::fprintf(stderr, "Unkown constant: #%.*s\n", static_cast<int>(length < INT_MAX ? length : INT_MAX), name);
  std::exit(1);
}

void copy_constant(const u64 *table, u64 *dest, i64 n) {
  if (n < 0) return;
  // Never read past the table: beyond its last word (which is zero) the
  // number goes on with zero words.
  constexpr i64 last = kTableWords - 1;
  const i64 copied = n < last ? n : last;
  std::copy_n(table, copied + 1, dest);
  std::fill(dest + copied + 1, dest + n + 1, 0);
}

}  // namespace lumval::detail

extern "C" void morvel_float_ctolv(const char *name, uint64_t *dest, int64_t n) {
  const size_t length = std::strlen(name);
  const u64 *const table = detail::constant_table(name, length);
  if (table == nullptr) detail::unknown_constant(name, length);
  detail::copy_constant(table, dest, outer_int(n));
}
