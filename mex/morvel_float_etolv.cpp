// morvel_float_etolv(expression, z, n): z = the value of the expression text,
// each operation truncated. The text must be read to its end: whatever would
// stop the evaluation early or end the process (a blank, an unclosed
// parenthesis, an unknown constant) is refused before z is written.
#include "mex/gateway.h"

namespace {

using namespace lumval::mex;
using lumval::detail::ExpressionStatus;

// What stopped the evaluation at the token at text[r.stop] (r.token): the
// reason a user can act on.
const char *stop_reason(const char *text, const lumval::detail::ExpressionResult &r, char (&reason)[96]) {
  // Positions in messages are 1-based, so a stop at text[0] is reported as character 1.
  const size_t position = r.stop + 1;
  const unsigned char ch = static_cast<unsigned char>(text[r.stop]);
  if (r.token == 41) {
    std::snprintf(reason, sizeof reason, "the ) at character %zu has no (", position);
  } else if (r.token == 40) {
    std::snprintf(reason, sizeof reason, "the ( at character %zu follows an operand", position);
  } else if (ch == '#' || ch == '@' || ch == '.' || ch == 'e' || ch == 'E' || (ch >= '0' && ch <= '9')) {
    std::snprintf(reason, sizeof reason, "the operand at character %zu follows an operand", position);
  } else {
    std::snprintf(reason, sizeof reason, "character %zu ('%c') is not part of an expression (no blanks)", position, ch);
  }
  return reason;
}

}  // namespace

LUMVAL_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const Frame f{"morvel_float_etolv", nlhs, nrhs, prhs};
  f.need_arguments(3, "expression, z, n");
  f.text(0, "expression");
  const uint64_t n = f.precision(2, "n", 1, lumval::kMaxBufferedPrecision);
  uint64_t *z = f.number(1, "z", n);
  char text[lumval::kTextBytes];
  const size_t characters = f.copy_text(0, "expression", text);
  const size_t length = std::strlen(text);
  // A NUL inside the MATLAB text makes strlen stop early, so only the part before it would be
  // evaluated; for example, a copied "ab", NUL, "c" gives length 2 and characters 4, and the
  // message names character 3.
  if (length < characters)
    f.fail("syntax", "argument 1 (expression): character %zu is a NUL, which would end the text there", length + 1);
  if (length == 0) f.fail("syntax", "argument 1 (expression) is empty");
  // check_expression is not given z, so every refusal below leaves z as it was.
  const lumval::detail::ExpressionResult r = lumval::detail::check_expression(text, outer_precision(n));
  char reason[96];
  switch (r.status) {
    case ExpressionStatus::read:
      break;
    case ExpressionStatus::unclosed:
      // With r.token 10 the open parenthesis alone is reported; any other token adds what stopped
      // the reading.
      if (r.token == 10) f.fail("syntax", "argument 1 (expression): the ( at character %zu is not closed", r.at + 1);
      f.fail("syntax", "argument 1 (expression): the ( at character %zu is not closed: %s", r.at + 1,
             stop_reason(text, r, reason));
    case ExpressionStatus::too_deep:
      f.fail("nesting", "argument 1 (expression) nests parentheses too deeply: at most %d levels",
             lumval::kMaxExpressionDepth);
    case ExpressionStatus::unknown_constant:
      // The constant's name starts after the character at r.at and is capped at 64 characters in
      // the message.
      f.fail("constant", "argument 1 (expression): unknown constant #%.*s at character %zu; the names are %s",
             static_cast<int>(r.length < 64 ? r.length : 64), text + r.at + 1, r.at + 1,
             lumval::detail::kConstantNames);
  }
  // A text that was read without error but stopped at a token other than 10 has something left
  // over, and stop_reason names it.
  if (r.token != 10) f.fail("syntax", "argument 1 (expression): %s", stop_reason(text, r, reason));
  // The stack need grows with n and with r.frames; it is checked before evaluating and reported in
  // whole KiB, rounded down.
  const uint64_t need = stack::expression(n, r.frames);
  if (!stack::fits(need))
    f.fail("precision",
           "argument 3 (n): at precision %llu the expression needs %llu KiB of stack, more than the %llu KiB "
           "a gateway call may take (fewer operations waiting inside parentheses, or a lower precision)",
           static_cast<unsigned long long>(n), static_cast<unsigned long long>(need / 1024),
           static_cast<unsigned long long>(stack::budget / 1024));
  morvel_float_etolv(text, z, outer_precision(n));
}
