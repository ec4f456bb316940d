// Hexadecimal word text into a number: one field per word, fields separated
// by ':', each field accumulated modulo 2^64.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "conversion/reader_status.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

// The value of a hexadecimal digit, or -1 for any other character.
int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

size_t lumval::detail::read_hex(const char *text, size_t length, u64 *dest, i64 n) {
  if (n < 0) return kTextRead;
  size_t k = 0;
  const auto at_end = [&] { return k == length || text[k] == '\0'; };
  for (i64 i = 0; i <= n; ++i) {
    if (at_end()) {
      // missing fields at the end are zero words
      std::fill(dest + i, dest + n + 1, 0);
      return kTextRead;
    }
    u64 value = 0;
    for (; !at_end() && text[k] != ':'; ++k) {
      const int d = hex_digit(text[k]);
      if (d < 0) return k;
      value = (value << 4) + static_cast<u64>(d);
    }
    dest[i] = value;
    if (!at_end()) ++k;  // the ':'
  }
  // fields after word n are left unread
  return kTextRead;
}

extern "C" void morvel_float_htolv(const char *text, uint64_t *dest, int64_t n) {
  const size_t bad = detail::read_hex(text, SIZE_MAX, dest, outer_int(n));
  if (bad != detail::kTextRead) {
    std::fprintf(stderr, "Unexpected character: %c\n", text[bad]);
    std::exit(1);
  }
}
