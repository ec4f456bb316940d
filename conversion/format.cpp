// Decimal output in two stages.
//
// morvel_convert_pow splits |x| into a decimal exponent E10 and a digit
// array D (leading decimal digit in the integer word, binary fraction below)
// with |x| ~ D * 10^E10: E10 = floor(e log10 2) from the log10 2 table, the
// rest phi of e log10 2 becomes 10^phi = exp(phi ln 10) by its power series,
// and D = 10^phi * 1.m, divided by ten once when it reaches ten.
//
// The formatters read decimal digits off D with lumvt_hex2dec, take one digit
// more than they show and round on it alone, and lay out scientific or fixed
// text under a format control word:
//   bits 0-15  digit-array length in words     bit 56  exponent letter "E"
//   bits 16-31 decimal places p                bit 59  drop trailing zeros
//   bit 63     leading "-"
#include "conversion/format.h"

#include <algorithm>
#include <charconv>

#include "conversion/constants.h"
#include "conversion/series.h"
#include "kernels/settings/limits.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

constexpr u64 kTen19 = 0x8AC7230489E80000ull;  // 10^19, the largest power of ten in a word
constexpr u64 kPow10[19] = {1,
                            10,
                            100,
                            1000,
                            10000,
                            100000,
                            1000000,
                            10000000,
                            100000000,
                            1000000000,
                            10000000000ull,
                            100000000000ull,
                            1000000000000ull,
                            10000000000000ull,
                            100000000000000ull,
                            1000000000000000ull,
                            10000000000000000ull,
                            100000000000000000ull,
                            1000000000000000000ull};

constexpr u64 kUpperE = u64{1} << 56;
constexpr u64 kTrim = u64{1} << 59;

// v (< 10^count) as exactly `count` decimal digits, leading zeros included.
void put_digits(char *out, u64 v, int count) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int i = count;
  while (i >= 2) {
    const u64 q = v / 100;
    const unsigned r = static_cast<unsigned>(v - q * 100);
    out[i - 2] = kPairs[2 * r];
    out[i - 1] = kPairs[2 * r + 1];
    v = q;
    i -= 2;
  }
  if (i == 1) out[0] = static_cast<char>('0' + v);
}

// The integer word of a digit array as a character: "0" plus its value
// (modulo 256 for words outside 1 to 9).
char lead_char(u64 d0) { return static_cast<char>(static_cast<unsigned char>(u64{'0'} + (d0 & 0xFF))); }

// Adds one to a digit character; "9" is not special here.
void bump(char &c) { c = static_cast<char>(static_cast<unsigned char>(c) + 1u); }

char *copy_chars(char *out, const char *from, i64 count) { return std::copy(from, from + count, out); }

char *fill_zeros(char *out, i64 count) { return std::fill_n(out, count, '0'); }

// The fields of the control word that both formatters read.
struct Control {
  i64 words;      // digit-array length
  i64 places;     // p
  bool negative;  // bit 63
  bool trim;      // bit 59
  explicit Control(u64 c)
      : words(static_cast<i64>(c & 0xFFFF)),
        places(static_cast<i64>((c >> 16) & 0xFFFF)),
        negative((c & kSign) != 0),
        trim((c & kTrim) != 0) {}
};

}  // namespace

namespace lumval {

char *lumvt_hex2dec(u64 *p, i64 words, char *text, i64 digits) {
  if (digits <= 0) return text;
  if (words < 1) return fill_zeros(text, digits);
  while (digits >= 19) {
    p[0] = 0;
    morvel_array_imul(p, p, kTen19, words);
    put_digits(text, p[0], 19);
    text += 19;
    digits -= 19;
  }
  if (digits > 0) {
    p[0] = 0;
    morvel_array_imul(p, p, kPow10[digits], words);
    put_digits(text, p[0], static_cast<int>(digits));
    text += digits;
  }
  return text;
}

}  // namespace lumval

// Precisions outside 1..1022 (beyond the working arrays, or too short for the
// array products) write nothing.
extern "C" void morvel_convert_pow(const uint64_t *x, int64_t *exponent, uint64_t *digits, int64_t n) {
  n = outer_int(n);
  if (n < kMinPrecision || n > kMaxBufferedPrecision) return;
  const i64 l = n + 2;
  u64 W[kArrayWords], y[kArrayWords + kSeriesPad], T[kArrayWords + kSeriesPad];

  // E10 = floor(e log10 2); phi = e log10 2 - E10 in W's fraction words
  const i64 e = static_cast<i64>(exp_field(x[0])) - static_cast<i64>(kBias);
  const i64 e10 = detail::split_scaled(e, tables::log_10_2, l, W);
  *exponent = e10;
  morvel_array_mul(y, tables::ln_10, W, l);  // phi ln 10, below ln 10

  // D = exp(y) = 1 + y + y^2/2 + ..., straight into the digit array
  u64 *D = digits;
  detail::exp_series(D, y, T, l);

  // D = 10^phi * 1.m, in [1, 20)
  W[0] = 1;
  std::copy(x + 1, x + 1 + n, W + 1);
  W[n + 1] = 0;
  morvel_array_mul(D, D, W, l);
  if (D[0] > 9) {
    i64 first_nonzero = 0;
    morvel_array_idiv(D, D, 10, l, &first_nonzero);
    *exponent = e10 + 1;
  }
}

extern "C" void morvel_scientific_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text) {
  const Control c(control);
  char *out = text;
  if (c.negative) *out++ = '-';
  char *lead = out;
  *out++ = lead_char(digits[0]);
  *out++ = '.';
  char *places = out;
  out = lumvt_hex2dec(digits, c.words, out, c.places + 1);
  --out;  // the extra digit: it decides the rounding and is dropped
  u64 e10 = static_cast<u64>(exponent);
  if (*out >= '5') {
    char *q = out;
    for (;;) {
      if (q == places) {  // through the point into the leading digit
        if (*lead == '9') {
          *lead = '1';
          ++e10;
        } else {
          bump(*lead);
        }
        break;
      }
      --q;
      if (*q != '9') {
        bump(*q);
        break;
      }
      *q = '0';
    }
  }
  if (c.places == 0) {
    out = lead + 1;
  } else if (c.trim) {
    while (out > places && out[-1] == '0') --out;
    if (out == places) --out;  // no decimal place left: the point goes too
  }
  *out++ = (control & kUpperE) ? 'E' : 'e';
  u64 magnitude = e10;
  if (static_cast<i64>(e10) < 0) {
    *out++ = '-';
    magnitude = 0 - e10;
  } else {
    *out++ = '+';
  }
  out = std::to_chars(out, out + 20, magnitude).ptr;  // at most 20 digits
  *out = '\0';
}

// The digits are collected in a buffer of kTextBytes characters as
// long as p + E10 + 2 fits it. Beyond that (only for E10 >= 0: a huge integer
// part or a huge p) the text is cut instead of overrunning the buffer: the
// first kFixedCutDigits digits are collected and written as they are, without
// rounding (the deciding digit lies beyond them), as integer digits, point and
// as many decimal places as they reach, or, when the integer part alone is
// longer, as its first kFixedCutDigits digits without a point. Such a text is
// at most 65535 characters long.
extern "C" void morvel_fixed_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text) {
  using detail::kFixedCutDigits;
  const Control c(control);
  const i64 p = c.places;
  const u64 d0 = digits[0];
  i64 e10 = exponent;
  char *out = text;
  char *point = nullptr;
  if (c.negative) *out++ = '-';

  if (e10 >= -p) {  // at least one unit of the last decimal place
    char buf[kTextBytes + 1];
    char *d = buf + 1;  // buf[0]: room for a carry out of the leading digit
    d[0] = lead_char(d0);
    if (e10 <= kTextBytes - 2 - p) {
      const i64 count = p + e10 + 1;  // shown digits; d[count] is the extra one
      lumvt_hex2dec(digits, c.words, d + 1, count);
      const char *start = d;
      if (d[count] >= '5') {
        i64 i = count - 1;
        while (i >= 0 && d[i] == '9') d[i--] = '0';
        if (i >= 0) {
          bump(d[i]);
        } else {  // 9.99... became 10.00...: one more integer digit
          buf[0] = '1';
          start = buf;
          ++e10;
        }
      }
      if (e10 >= 0) {
        out = copy_chars(out, start, e10 + 1);
        point = out;
        *out++ = '.';
        out = copy_chars(out, start + e10 + 1, p);
      } else {
        const i64 k = -e10;
        *out++ = '0';
        point = out;
        *out++ = '.';
        out = fill_zeros(out, k - 1);
        out = copy_chars(out, start, p - k + 1);
      }
    } else {  // the cut text; here E10 >= 0
      lumvt_hex2dec(digits, c.words, d + 1, kFixedCutDigits - 1);
      if (e10 < kFixedCutDigits) {
        out = copy_chars(out, d, e10 + 1);
        point = out;
        *out++ = '.';
        out = copy_chars(out, d + e10 + 1, kFixedCutDigits - e10 - 1);
      } else {
        out = copy_chars(out, d, kFixedCutDigits);
      }
    }
  } else {  // below one unit of the last decimal place: 0 or 1 unit
    const bool half = e10 == -p - 1 && d0 >= 5;
    if (p >= 1) {
      *out++ = '0';
      point = out;
      *out++ = '.';
      out = fill_zeros(out, p - 1);
      *out++ = half ? '1' : '0';
    } else {
      *out++ = half ? '1' : '0';
      point = out;
      *out++ = '.';
    }
  }

  if (c.trim && point != nullptr) {
    while (out > point + 1 && out[-1] == '0') --out;
  }
  if (out > text && out[-1] == '.') --out;
  *out = '\0';
}
