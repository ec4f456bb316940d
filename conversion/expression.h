// Limits of the expression evaluator that its callers may want to check first.
#pragma once

namespace lumval::detail {

// Parentheses nest at most this deep; the next "(" ends the process with
// "Too many nested ('s.\n" and exit status 1. Unary signs cost no depth.
inline constexpr int kMaxExpressionDepth = 200;

}  // namespace lumval::detail
