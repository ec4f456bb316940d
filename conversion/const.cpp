// Named constants: a number copied from one of the constant tables, so it is
// the constant truncated toward zero at the precision asked for.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "conversion/constants.h"
#include "lumval.h"
#include "word.h"

using namespace lumval;

namespace {

struct Named {
  const char *name;
  const u64 *table;
};

// Tested in this order; the whole text must match, byte for byte.
constexpr Named kNames[] = {
    {"PI", tables::pi},         {"pi", tables::pi},           {"E", tables::e},
    {"e", tables::e},           {"NAPIER", tables::e},        {"napier", tables::e},
    {"LN10", tables::ln10},     {"ln10", tables::ln10},       {"LN2", tables::morvel_ln2},
    {"ln2", tables::morvel_ln2}, {"atan_h", tables::atan_h},  {"atan_q", tables::atan_q},
    {"G", tables::gamma},       {"g", tables::gamma},
};

}  // namespace

extern "C" void morvel_float_ctolv(const char *name, uint64_t *dest, int64_t n) {
  const u64 *table = nullptr;
  for (const Named &c : kNames) {
    if (std::strcmp(name, c.name) == 0) {
      table = c.table;
      break;
    }
  }
  if (table == nullptr) {
    std::fprintf(stderr, "Unkown constant: #%s\n", name);
    std::exit(1);
  }
  n = outer_int(n);
  if (n < 0) return;
  // Never read past the table: beyond its last word (which is zero) the
  // number goes on with zero words.
  constexpr int64_t last = tables::kWords - 1;
  const int64_t copied = n < last ? n : last;
  for (int64_t i = 0; i <= copied; ++i) dest[i] = table[i];
  for (int64_t i = copied + 1; i <= n; ++i) dest[i] = 0;
}
