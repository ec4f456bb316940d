// Hexadecimal word text into a number: one field per word, fields separated
// by ':', each field accumulated modulo 2^64.
#include <cstdio>
#include <cstdlib>

#include "lumval.h"
#include "word.h"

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

extern "C" void morvel_float_htolv(const char *text, uint64_t *dest, int64_t n) {
  n = outer_int(n);
  if (n < 0) return;
  const char *p = text;
  for (int64_t i = 0; i <= n; ++i) {
    if (*p == '\0') {
      // missing fields at the end are zero words
      for (; i <= n; ++i) dest[i] = 0;
      return;
    }
    u64 value = 0;
    for (; *p != ':' && *p != '\0'; ++p) {
      const int d = hex_digit(*p);
      if (d < 0) {
        std::fprintf(stderr, "Unexpected character: %c\n", *p);
        std::exit(1);
      }
      value = (value << 4) + static_cast<u64>(d);
    }
    dest[i] = value;
    if (*p == ':') ++p;
  }
  // fields after word n are left unread
}
