// The limits of the library, each written once. Internal to the library; the
// public header states the ones a caller meets.
#pragma once

#include <cstdint>

namespace lumval {

// ---- precision ------------------------------------------------------------

// Every routine that takes a precision (or a word count) works from this many
// words up; below it a routine reads and writes nothing.
inline constexpr std::int64_t kMinPrecision = 1;

// The products of numbers and of fixed-point arrays take the high-half
// product up to this many words and the exact Karatsuba product above.
inline constexpr std::int64_t kHighHalfMaxWords = 719;

// ---- the product kernels ---------------------------------------------------

// Products of up to this many words have their own fully unrolled kernel.
inline constexpr std::int64_t kFixedKernelWords = 16;

// The Karatsuba engine multiplies pieces of this many words or fewer by the
// schoolbook base case.
inline constexpr std::int64_t kEngineBaseWords = 40;

// Levels of Toom (3, 4, 6 or 8 pieces) that an exact product can take above
// the Karatsuba engine (the sizes where each starts are in
// kernels/products/thresholds.h).
inline constexpr int kToomLevels = 3;

// The schoolbook base case runs rows of at most this many words.
inline constexpr std::int64_t kBasecaseRowWords = 80;

// The schoolbook product on AVX-512 IFMA takes operands of at most
// kIfmaShortWords and kIfmaLongWords words (the shorter and the longer);
// its scratch is sized by them.
inline constexpr std::int64_t kIfmaShortWords = 40;
inline constexpr std::int64_t kIfmaLongWords = 80;

// The high-half product sums rectangles with an operand longer than this from
// blocks of at most this many words, so that its scratch stays bounded.
inline constexpr std::int64_t kRectangleWords = 512;

// Levels of the Karatsuba engine that can wait at once (2 bits each in one
// state word); far more than any precision needs.
inline constexpr int kEngineMaxLevels = 32;

// ---- the conversions ---------------------------------------------------------

// Working fixed-point arrays of the conversions and the series functions:
// n + 2 words for precision n, on the stack.
inline constexpr std::int64_t kArrayWords = 1024;

// Largest precision of the routines that keep those arrays: the conversions,
// the decimal output and the series functions (exp, log, sin, cos, atan,
// asin, pow). Outside 1 .. this value the series functions write nothing.
inline constexpr std::int64_t kMaxBufferedPrecision = kArrayWords - 2;

// Zero words that the series products read after an array's last word.
inline constexpr std::int64_t kSeriesPad = 4;

// Words of each constant table (exponent or integer word and 1024 more).
inline constexpr int kTableWords = 1025;

// Largest precision a constant is read at: the table's mantissa words; also
// the widest working precision of the argument reduction, which reads them.
inline constexpr std::int64_t kMaxConstantPrecision = kTableWords - 1;

// Parentheses of an expression nest at most this deep.
inline constexpr int kMaxExpressionDepth = 200;

// Text buffers, in bytes: the decimal output's, the gateways' text argument.
inline constexpr std::int64_t kTextBytes = 65536;

// Characters a text buffer holds before its NUL: a text argument, a token of
// an expression (an unknown constant's name is shown up to this length), the
// digits of a decimal literal kept after its leading zeros (further digits
// are counted but lie below every precision).
inline constexpr std::int64_t kMaxTextLength = kTextBytes - 1;

// Decimal places a format word asks for: a 16-bit field.
inline constexpr std::int64_t kMaxDecimalPlaces = 0xFFFF;

// ---- the elementary functions ------------------------------------------------

// Rows of the reciprocal table 1/(2i+1) of the logarithm and arctangent
// series, and the rows of it filled in advance (the last one stays zero).
inline constexpr std::int64_t kReciprocalRows = 500;
inline constexpr std::int64_t kReciprocalStoredRows = kReciprocalRows - 1;

}  // namespace lumval
