// Limits of the expression evaluator that its callers may want to check first.
#pragma once

#include <cstdint>

namespace lumval::detail {

// Parentheses nest at most this deep; the next "(" ends the process with
// "Too many nested ('s.\n" and exit status 1. Unary signs cost no depth.
inline constexpr int kMaxExpressionDepth = 200;

// The deepest nesting of parentheses that morvel_float_etolv reaches on the
// text: the text is tokenized as the evaluator reads it, up to where the
// evaluation ends, and no value is converted. Counting stops once the depth
// passes `limit`.
std::int64_t expression_depth(const char *text, std::int64_t limit);

}  // namespace lumval::detail
