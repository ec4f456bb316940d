// The version text: the date and time at which this source was compiled,
// "compiled at Mmm dd yyyy hh:mm:ss" (32 characters).
#include <cstdio>

#include "fortran/fortran.h"

namespace {

constexpr int kVersionLength = 32;

// The version text and its NUL into text (kVersionLength + 1 bytes).
void write_version(char *text) { std::snprintf(text, kVersionLength + 1, "compiled at %s %s", __DATE__, __TIME__); }

}  // namespace

extern "C" const char *morvel_version(void) {
  static char mess[128];
  write_version(mess);
  return mess;
}

// Fortran: the text into the caller's variable, its NUL replaced by a blank;
// the bytes after it are left as they are.
extern "C" LUMVAL_API void morvel_compiled_date_(char *text) {
  write_version(text);
  morvel_trim_c_null(text);
}
LUMVAL_FORTRAN_ALIAS(morvel_compiled_date__, morvel_compiled_date_, (char *text), (text))
