// Decimal text into a number.
//
// The digits are accumulated as a fixed-point mantissa M = d0.d1d2... in
// [1, 10) over l = n+2 words, five digits at a time; the decimal exponent N
// becomes 10^N = 2^E * 2^phi through the log2 10 table, 2^phi = exp(phi ln 2)
// by its power series; R = M * 2^phi in [1, 20) is normalised and rounded
// once, on the single bit below the last word kept.
#include <algorithm>

#include "conversion/constants.h"
#include "conversion/series.h"
#include "kernels/settings/limits.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

// The carry chains of the conversions have one form on every processor.
using Words = words::Ref;
// The exponent text saturates here: every exponent from about 1.39e18 up
// overflows or underflows anyway, and N = I - 1 + X - (leading zeros) stays
// far inside 64 bits (and below 2^61, as the power-of-ten step needs).
constexpr i64 kExponentCap = 2000000000000000000;
constexpr i64 kHugeDecimalExponent = 1400000000000000000;
// t at or above this overflows (t + bias would be the infinity exponent);
// t at or below kMinExponent underflows (t + bias would be the zero exponent)
constexpr i64 kMaxExponent = i64{1} << 62;
constexpr i64 kMinExponent = -((i64{1} << 62) - 1);

constexpr u64 kPow10[] = {1, 10, 100, 1000, 10000, 100000};

bool is_digit(unsigned char ch) { return ch >= '0' && ch <= '9'; }
bool is_blank(unsigned char ch) { return ch == ' ' || ch == '\t'; }

// Signed infinity with all-ones mantissa words.
void write_overflow(u64 *dest, u64 sign, i64 n) {
  dest[0] = sign | kExpMask;
  std::fill(dest + 1, dest + 1 + n, kAllOnes);
}

// Zero of the given sign, zero mantissa words.
void write_zero(u64 *dest, u64 sign, i64 n) {
  dest[0] = sign;
  std::fill(dest + 1, dest + 1 + n, u64{0});
}

}  // namespace

extern "C" void morvel_float_atolv(const char *text, uint64_t *dest, int64_t n) {
  n = outer_int(n);
  if (n < 0) return;

  // ---- reading the text ----
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  while (is_blank(*p)) ++p;
  u64 sign = 0;
  if (*p == '-') {
    sign = kSign;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  while (is_blank(*p)) ++p;

  // The digits after the leading zeros, as values 0..9. Leading zeros only
  // shift N; digits beyond the buffer lie far below any precision (at most
  // about 19710 digits after the first can reach 1023 fraction words) and are
  // counted but not kept.
  unsigned char digits[kMaxTextLength];
  i64 stored = 0, integer_digits = 0, leading_zeros = 0;
  auto take = [&](unsigned char ch) {
    if (stored == 0 && ch == '0') {
      ++leading_zeros;
    } else if (stored < kMaxTextLength) {
      digits[stored++] = static_cast<unsigned char>(ch - '0');
    }
  };
  for (; is_digit(*p); ++p, ++integer_digits) take(*p);
  if (*p == '.') {
    for (++p; is_digit(*p); ++p) take(*p);
  }
  i64 x = 0;
  if (*p == 'E' || *p == 'e') {
    ++p;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    } else if (*p == '+') {
      ++p;
    }
    for (; is_digit(*p); ++p) {
      const i64 d = *p - '0';
      x = x <= (kExponentCap - d) / 10 ? x * 10 + d : kExponentCap;
    }
    if (negative) x = -x;
  }
  if (stored == 0) {  // no nonzero digit: +0 whatever the sign
    write_zero(dest, 0, n);
    return;
  }
  // decimal exponent of the first nonzero digit
  const i64 N = integer_digits - 1 + x - leading_zeros;
  // From |N| = 1.4e18 on, |N log2 10| exceeds 4.65e18 > 2^62 + 4: the result
  // overflows or underflows whatever the digits, so the series is skipped.
  if (N >= kHugeDecimalExponent) {
    write_overflow(dest, sign, n);
    return;
  }
  if (N <= -kHugeDecimalExponent) {
    write_zero(dest, sign, n);
    return;
  }

  // Precisions beyond the working arrays are computed at the largest one and
  // continued with zero words.
  const i64 m = n < kMaxBufferedPrecision ? n : kMaxBufferedPrecision;
  const i64 l = m + 2;

  // ---- accumulating the digits ----
  u64 M[kArrayWords], W[kArrayWords], S[kArrayWords];
  u64 T[kArrayWords + kSeriesPad], y[kArrayWords + kSeriesPad];
  std::fill(M, M + l, u64{0});
  std::fill(T, T + l, u64{0});
  M[0] = digits[0];
  T[0] = 1;
  i64 first_nonzero = 0;
  for (i64 pos = 1; pos < stored; pos += 5) {
    const i64 k = stored - pos < 5 ? stored - pos : 5;
    u64 v = 0;
    for (i64 j = 0; j < k; ++j) v = v * 10 + digits[pos + j];
    morvel_array_idiv(T, T, kPow10[k], l, &first_nonzero);
    if (first_nonzero >= l) break;  // the digit weight is zero from here on
    morvel_array_imul(W, T, v, l);
    morvel_array_add(M, M, W, l);
  }

  // ---- the power of ten: 10^N = 2^E * 2^phi, 2^phi = exp(phi ln 2) ----
  const i64 E = detail::split_scaled(N, tables::log_2_10, l, W);
  morvel_array_mul(y, tables::ln2, W, l);  // phi ln 2, below ln 2
  detail::exp_series(S, y, T, l);

  // ---- forming the number ----
  morvel_array_mul(M, M, S, l);  // R in [1, 20)
  const int s = M[0] != 0 ? top_bit(M[0]) : 0;
  i64 t = E + s;
  if (t >= kMaxExponent) {
    write_overflow(dest, sign, n);
    return;
  }
  if (t <= kMinExponent) {
    write_zero(dest, sign, n);
    return;
  }
  if (s == 0) {
    std::copy(M + 1, M + 1 + m, dest + 1);
  } else if (m >= 1) {
    Words::rshift(dest + 1, M + 1, m, static_cast<unsigned>(s), M[0]);
  }
  std::fill(dest + 1 + m, dest + 1 + n, u64{0});
  // one bit decides: the first one below the last bit kept rounds up
  const u64 round_bit = s == 0 ? M[m + 1] >> 63 : (M[m] >> (s - 1)) & 1;
  if (round_bit) {
    if (Words::add_1(dest + 1, dest + 1, m, 1)) {  // carried out of word 1 (at once when m = 0)
      ++t;
      if (t >= kMaxExponent) {
        write_overflow(dest, sign, n);
        return;
      }
    }
  }
  dest[0] = sign | static_cast<u64>(t + static_cast<i64>(kBias));
}
