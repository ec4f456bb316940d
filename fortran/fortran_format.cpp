// Fortran E and F edit-descriptor output of one number into a character
// variable of len bytes: a right-justified field of max(w, d) columns,
// followed by blanks up to len.
//
// The instruction is a letter, optional digits w and optionally "." with
// optional digits d (w and d default to 6): "E12.4", "f8.2", "E", "F.3".
// E asks for scientific text, F for fixed text (upper and lower case alike);
// any other first character, an empty instruction included, asks for the
// hexadecimal word text of the number. Zeros and infinities have fixed texts;
// an instruction that cannot be read is reported inside the output.
//
// A text longer than the field starts at byte 0 and is never replaced by
// asterisks. Nothing is written beyond len bytes: a text that does not fit
// is cut there. The output holds no NUL.
#include <algorithm>
#include <cstring>

#include "conversion/format.h"
#include "conversion/series.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;

namespace {

// Longest decimal text the formatters can write, with its NUL: the
// scientific text with 65535 places ("-", digit, point, places, "e", sign,
// 19 exponent digits); the fixed text is cut below this.
constexpr i64 kTextBuffer = kMaxDecimalPlaces + 25;
static_assert(kTextBytes + 4 <= kTextBuffer);

// An instruction is read no further than this many characters; one whose
// end is not found within them is invalid, and its report shows that many.
constexpr i64 kInstructionLimit = 256;

constexpr char kMessage[] = "Unkown Format Instruction : ";
constexpr u64 kScientific = u64{1} << 57;
constexpr u64 kFixed = u64{1} << 58;

// Writes into out[0 .. len-1] and drops what falls beyond.
class Field {
 public:
  Field(char *out, i64 len) : out_(out), len_(len < 0 ? 0 : len) { std::fill_n(out_, len_, ' '); }
  bool full() const { return pos_ >= len_; }
  void put(char ch) {
    if (pos_ < len_) out_[pos_++] = ch;
  }
  void put(const char *s, i64 count) {
    const i64 k = room(count);
    std::copy_n(s, k, out_ + pos_);
    pos_ += k;
  }
  void repeat(char ch, i64 count) {
    const i64 k = room(count);
    std::fill_n(out_ + pos_, k, ch);
    pos_ += k;
  }

 private:
  // How many of count characters still fit (none for count <= 0).
  i64 room(i64 count) const { return count <= 0 ? 0 : count < len_ - pos_ ? count : len_ - pos_; }

  char *out_;
  i64 len_;
  i64 pos_ = 0;
};

struct Instruction {
  bool valid = false;
  bool scientific = false;
  std::int32_t w = 6;
  std::int32_t d = 6;
};

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Digits from text[i] on, accumulated as value * 10 + digit in signed 32-bit
// arithmetic (wrapping like it); i moves past them, never beyond the limit.
std::int32_t read_digits(const char *text, i64 &i) {
  std::uint32_t v = 0;
  while (i < kInstructionLimit && is_digit(text[i])) v = v * 10 + static_cast<std::uint32_t>(text[i++] - '0');
  return static_cast<std::int32_t>(v);
}

// The letter has been checked to be E or F. Characters after the digits of d
// are not read.
Instruction parse(const char *text) {
  Instruction in;
  in.scientific = text[0] == 'e' || text[0] == 'E';
  i64 i = 1;
  if (is_digit(text[i])) in.w = read_digits(text, i);
  if (i >= kInstructionLimit) return in;
  if (text[i] == '.') {
    ++i;
    if (is_digit(text[i])) in.d = read_digits(text, i);
    in.valid = i < kInstructionLimit;
  } else {
    in.valid = text[i] == '\0';
  }
  return in;
}

void put_hex_words(Field &f, const u64 *x, i64 n) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (i64 i = 0; i <= n && !f.full(); ++i) {
    char word[16];
    for (int k = 0; k < 16; ++k) word[k] = kHex[(x[i] >> (60 - 4 * k)) & 0xF];
    f.put(word, 16);
    if (i < n) f.put(':');
  }
}

void put_message(Field &f, const char *instruction) {
  f.put(kMessage, sizeof kMessage - 1);
  for (i64 i = 0; i < kInstructionLimit && instruction[i] != '\0'; ++i) f.put(instruction[i]);
}

// The scientific or fixed text of a finite nonzero x into text; returns its
// length. Precisions beyond the decimal conversion's range are formatted from
// a copy of x cut to (or, below one word, padded to) the nearest one it takes.
i64 decimal_text(const u64 *x, i64 n, const Instruction &in, char *text) {
  u64 digits[kArrayWords];
  u64 cut[kMaxBufferedPrecision + 1];
  i64 m = n;
  if (n < 1 || n > kMaxBufferedPrecision) {
    m = n < 1 ? 1 : kMaxBufferedPrecision;
    cut[0] = x[0];
    const i64 kept = n < 1 ? 0 : m;  // x's mantissa words that the copy keeps
    std::copy_n(x + 1, kept, cut + 1);
    std::fill(cut + 1 + kept, cut + m + 1, 0);
    x = cut;
  }
  i64 e10 = 0;
  morvel_convert_pow(x, &e10, digits, m);
  const u64 control = static_cast<u64>(m + 2) | (static_cast<u64>(static_cast<std::uint32_t>(in.d) & 0xFFFF) << 16) |
                      (in.scientific ? kScientific : kFixed) | sign_of(x[0]);
  if (in.scientific) {
    morvel_scientific_format(control, digits, e10, text);
  } else {
    morvel_fixed_format(control, digits, e10, text);
  }
  return static_cast<i64>(std::strlen(text));
}

}  // namespace

extern "C" void morvel_float_fortran_format(char *out, const char *instruction, const uint64_t *x, int64_t n,
                                            int64_t len) {
  Field field(out, len);
  const char letter = instruction[0];
  if (letter != 'e' && letter != 'E' && letter != 'f' && letter != 'F') {
    put_hex_words(field, x, n);
    return;
  }
  const Instruction in = parse(instruction);
  if (!in.valid) {
    put_message(field, instruction);
    return;
  }
  const i64 width = in.w > in.d ? in.w : in.d;
  const u64 x0 = x[0];

  // Zeros and infinities have texts of their own, the same for E and F.
  if (is_zero(x0)) {  // "0", or "0." and d zeros; "-0" for -0
    const bool negative = sign_of(x0) != 0;
    const i64 places = in.d > 0 ? in.d : 0;
    field.repeat(' ', width - ((negative ? 2 : 1) + (in.d != 0 ? 1 + places : 0)));
    if (negative) field.put('-');
    field.put('0');
    if (in.d != 0) {
      field.put('.');
      field.repeat('0', places);
    }
    return;
  }
  if (is_inf(x0)) {
    const bool negative = sign_of(x0) != 0;
    field.repeat(' ', width - (negative ? 6 : 5));
    field.put(negative ? "-Infty" : "Infty", negative ? 6 : 5);
    return;
  }
  char text[kTextBuffer];
  const i64 length = decimal_text(x, n, in, text);
  field.repeat(' ', width - length);
  field.put(text, length);
}
