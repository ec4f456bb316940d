// Status-returning forms of the readers that end the process on input they
// cannot read. The C routines (morvel_float_ctolv, morvel_float_htolv,
// morvel_float_etolv) are built on these and keep their messages and exit
// status 1; a caller that must not end the process, a MATLAB gateway, asks
// them first and refuses the input itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernels/settings/limits.h"

namespace lumval::detail {

// ---- named constants ---------------------------------------------------------

// The names, for messages.
inline constexpr const char *kConstantNames =
    "PI, pi, E, e, NAPIER, napier, LN10, ln10, LN2, ln2, atan_h, atan_q, G, g";

// The table of the constant named name[0 .. length-1], compared whole and
// byte for byte with the names above; null when no constant has that name.
const std::uint64_t *constant_table(const char *name, std::size_t length);

// Whether name[0 .. length-1] is one of the names above, for callers that
// reach the library through its exported routines alone (the Windows
// gateways, which import it from lumval.dll).
inline bool is_constant_name(const char *name, std::size_t length) {
  for (const char *p = kConstantNames;;) {
    std::size_t k = 0;
    while (p[k] != ',' && p[k] != '\0') ++k;
    if (k == length && std::char_traits<char>::compare(p, name, length) == 0) return true;
    if (p[k] == '\0') return false;
    p += k + 2;  // ", "
  }
}

// Writes "Unkown constant: #<name>\n" (name[0 .. length-1]) on standard
// error and ends the process with exit status 1.
[[noreturn]] void unknown_constant(const char *name, std::size_t length);

// ---- hexadecimal word text -----------------------------------------------------

inline constexpr std::size_t kTextRead = SIZE_MAX;

// Reads the hexadecimal word text text[0 .. length-1] (ending early at a NUL)
// into dest as morvel_float_htolv reads a NUL-terminated text. Returns
// kTextRead, or the offset of the first character inside a field read that is
// neither a hexadecimal digit nor ':'; the words before that field are then
// written, that field's word and those after it not.
std::size_t read_hex(const char *text, std::size_t length, std::uint64_t *dest, std::int64_t n);

// ---- expressions -----------------------------------------------------------------

enum class ExpressionStatus : int {
  read,              // evaluated; `token` ended the evaluation
  unclosed,          // a "(" whose expression ends without ")"
  too_deep,          // a "(" beyond kMaxExpressionDepth levels (unary signs cost no depth)
  unknown_constant,  // "#" and a name that is no constant's
};

struct ExpressionResult {
  ExpressionStatus status;
  // read: the token that ended the evaluation: 10 the end of text, 40 "(",
  // 41 ")", 118 a value (an operand after an operand, or a character that
  // starts no token, a blank included); unclosed: the token that ended the
  // expression inside the "(" instead of ")".
  std::int64_t token;
  // Offset in the text of that token.
  std::size_t stop;
  // unclosed and too_deep: offset of the "("; unknown_constant: of the "#",
  // the name following it.
  std::size_t at;
  // unknown_constant: the length of the name.
  std::size_t length;
  // The stack that the evaluator's own frames take at their deepest point at
  // this precision: its levels of parentheses and the right operands waiting
  // for their operation (bytes, not counting what the conversions and
  // operations called take).
  std::uint64_t frames;
};

// Evaluates text into dest at precision n (up to 1022) as morvel_float_etolv
// does, up to the first failure.
ExpressionResult evaluate_expression(const char *text, std::uint64_t *dest, std::int64_t n);

// The same walk over the text, computing nothing: no value is converted and
// dest is not needed. Its result is the evaluation's: the same status, token,
// offsets and frames.
ExpressionResult check_expression(const char *text, std::int64_t n);

}  // namespace lumval::detail
