// The public header states its limits and stack figures with numbers of its
// own (it includes nothing of the library); they are the library's limits.
#include "kernels/settings/limits.h"

#include <gtest/gtest.h>

#include "lumval.h"

namespace {

TEST(Limits, PublicFiguresFollowTheLibrarysLimits) {
  using namespace lumval;
  // the product's scratch changes form where the high-half product ends
  const uint64_t h = lumval_stack_product(kHighHalfMaxWords);
  EXPECT_EQ(h - lumval_stack_product(kHighHalfMaxWords - 1), 8u);
  EXPECT_NE(lumval_stack_product(kHighHalfMaxWords + 1) - h, 8u);
  // the conversions stop at their largest precision
  EXPECT_EQ(lumval_stack_decimal(kMaxBufferedPrecision + 1), lumval_stack_decimal(kMaxBufferedPrecision));
  EXPECT_LT(lumval_stack_decimal(kMaxBufferedPrecision - 2), lumval_stack_decimal(kMaxBufferedPrecision));
  // the expression reader's nesting limit
  const int64_t n = 4;
  EXPECT_EQ(lumval_stack_expression(n, kMaxExpressionDepth + 1), lumval_stack_expression(n, kMaxExpressionDepth));
  EXPECT_LT(lumval_stack_expression(n, kMaxExpressionDepth - 1), lumval_stack_expression(n, kMaxExpressionDepth));
}

}  // namespace
