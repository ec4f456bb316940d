// Expression text into a number: a recursive-descent evaluator that computes
// as it parses, every operand converted straight into a number and every
// operator one truncating operation at the call's precision (guard words are
// discarded, nothing is rounded).
//
//   expression: term { ("+" | "-") term }
//   term:       unary { ("*" | "/") unary }
//   unary:      "-" unary | "+" unary | "(" expression ")" | value | nothing
//   value:      "#" name | "@" hexadecimal words | decimal literal
//
// Each level returns the token that ended it: 10 end of text, 40 "(", 41 ")",
// 42 "*", 43 "+", 45 "-", 47 "/", 118 a value. The evaluation state (cursor,
// precision, depth, the first failure) lives in one record per call, so the
// evaluator is reentrant. One walk serves both the evaluation and its check
// (conversion/reader_status.h): the check goes the same way without converting a value or
// computing an operation, so it fails exactly where the evaluation would.
//
// Bounds:
// - Runs of unary signs are counted in a loop, not by recursion: any number
//   of them costs no stack.
// - Parentheses nest at most kMaxExpressionDepth deep; the next "(" ends the
//   process with "Too many nested ('s.\n" and exit status 1.
// - A level of parentheses costs a few small frames; a number is taken from
//   the stack only for a right operand waiting for its operation, sized for
//   the precision (4 to 1024 words).
// - Tokens are read in place, whatever their length: a decimal literal or
//   hexadecimal text gives the value of its whole text (hexadecimal text the
//   last 16 digits of each of the first n+1 fields); a name longer than any
//   constant's is unknown, and its message shows its first 65535 characters.
// - The value of an operand that follows an operand is never used: it is
//   not converted, only a name in it is looked up.
// - A missing right operand ("2+", "2*", "2*/3") is +0.
// - A precision above 1022 evaluates nothing: dest is left as it is and 10
//   is returned.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "conversion/constants.h"
#include "conversion/reader_status.h"
#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::detail;

namespace {

enum Token : i64 {
  kFail = 0,  // the walk failed (the record holds why): every level returns at once
  kEnd = 10,
  kOpen = 40,
  kClose = 41,
  kTimes = 42,
  kPlus = 43,
  kMinus = 45,
  kOver = 47,
  kValue = 118,
};

// Stack of the walk (bytes, upper bounds with room for other compilers):
// one level of parentheses (unary, expression and term), and a right
// operand's frame beside its number.
constexpr u64 kLevelFrame = 512;
constexpr u64 kOperandFrame = 256;

bool is_digit(unsigned char ch) { return ch >= '0' && ch <= '9'; }
bool is_letter(unsigned char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool is_name_char(unsigned char ch) { return is_letter(ch) || is_digit(ch) || ch == '_'; }
bool is_hex_char(unsigned char ch) {
  return is_digit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F') || ch == ':';
}

[[noreturn]] void fail(const char *message) {
  std::fputs(message, stderr);
  std::exit(1);
}

// What a value token holds.
enum class Value { name, hex, decimal, empty };

// One token at the cursor, found but not converted: its code, where reading
// goes on after it, and for a value its kind and characters [text, end)
// (after the "#" or "@"). The end of text and anything that starts no token
// (the empty literal) take no character.
struct Lexeme {
  i64 code;
  const unsigned char *end;
  Value value;
  const unsigned char *text;
};

Lexeme lex(const unsigned char *p) {
  const unsigned char ch = *p;
  switch (ch) {
    case '\0':
      return {kEnd, p, Value::empty, p};
    case '-':
    case '+':
    case '*':
    case '/':
    case '(':
    case ')':
      return {ch, p + 1, Value::empty, p};
    default:
      break;
  }
  const unsigned char *const start = p;
  if (ch == '#') {
    for (++p; is_name_char(*p); ++p) {
    }
    return {kValue, p, Value::name, start + 1};
  }
  if (ch == '@') {
    for (++p; is_hex_char(*p); ++p) {
    }
    return {kValue, p, Value::hex, start + 1};
  }
  if (is_digit(ch) || ch == '.' || ch == 'e' || ch == 'E') {
    if (ch != 'e' && ch != 'E') {
      while (is_digit(*p) || *p == '.') ++p;
    }
    if (*p == 'e' || *p == 'E') {
      ++p;
      if (*p == '-' || *p == '+') ++p;
      while (is_digit(*p)) ++p;
    }
    return {kValue, p, Value::decimal, start};
  }
  return {kValue, p, Value::empty, p};
}

struct Eval;
// Evaluates the right operand of `op` and applies the operation to dest.
using Operand = i64 (*)(Eval &ev, u64 *dest, i64 op);

struct Eval {
  const unsigned char *text;
  const unsigned char *ptr;   // the next unread character
  const unsigned char *last;  // the start of the last token read
  i64 prec;
  int depth;
  Operand operand;      // operand<W> for the precision, or check_operand
  u64 operand_frame;    // the stack of operand<W>
  u64 frames, deepest;  // the walk's stack now and at its deepest
  ExpressionStatus status;
  const unsigned char *at;  // of a failure
  size_t length;
  i64 ending;  // unclosed: what ended the expression inside the "("

  i64 failed(ExpressionStatus s, const unsigned char *where, size_t len) {
    status = s;
    at = where;
    length = len;
    return kFail;
  }
  void enter(u64 bytes) {
    frames += bytes;
    if (frames > deepest) deepest = frames;
  }
  void leave(u64 bytes) { frames -= bytes; }
};

const char *chars(const unsigned char *p) { return reinterpret_cast<const char *>(p); }

// +0 in all n+1 words.
void set_zero(u64 *x, i64 n) { std::fill_n(x, n + 1, 0); }

// Reads one token; a value is converted into `number` unless that is null.
i64 token(Eval &ev, u64 *number) {
  const Lexeme t = lex(ev.ptr);
  ev.last = ev.ptr;
  ev.ptr = t.end;
  if (t.code != kValue) return t.code;
  const size_t length = static_cast<size_t>(t.end - t.text);
  switch (t.value) {
    case Value::name: {
      const u64 *const table = constant_table(chars(t.text), length);
      if (table == nullptr) return ev.failed(ExpressionStatus::unknown_constant, ev.last, length);
      if (number != nullptr) copy_constant(table, number, ev.prec);
      break;
    }
    case Value::hex:
      // the lexer takes only characters the reader accepts
      if (number != nullptr) read_hex(chars(t.text), length, number, ev.prec);
      break;
    case Value::decimal:
      // Read in place: the literal's grammar stops the reader at the token's
      // end or before it.
      if (number != nullptr) morvel_float_atolv(chars(t.text), number, ev.prec);
      break;
    case Value::empty:
      if (number != nullptr) set_zero(number, ev.prec);
      break;
  }
  return kValue;
}

i64 expression(Eval &ev, u64 *dest);
i64 term(Eval &ev, u64 *dest);

i64 unary(Eval &ev, u64 *dest) {
  bool negate = false;
  i64 t = token(ev, dest);
  while (t == kMinus || t == kPlus) {
    if (t == kMinus) negate = !negate;
    t = token(ev, dest);
  }
  i64 r;
  if (t == kOpen) {
    const unsigned char *const open = ev.last;
    if (ev.depth == kMaxExpressionDepth) return ev.failed(ExpressionStatus::too_deep, open, 1);
    ++ev.depth;
    ev.enter(kLevelFrame);
    r = expression(ev, dest);
    ev.leave(kLevelFrame);
    --ev.depth;
    if (r == kFail) return r;
    if (r != kClose) {
      ev.ending = r;
      return ev.failed(ExpressionStatus::unclosed, open, 1);
    }
    r = token(ev, nullptr);
  } else if (t == kValue) {
    r = token(ev, nullptr);
  } else {
    r = t;  // end, ")", "*" or "/": dest is not written (or a failure)
  }
  if (negate && dest != nullptr) dest[0] ^= kSign;
  return r;
}

// The right operand of op in a number of W words (W >= n+1), then the
// operation. A frame of its own, so that a number is on the stack only while
// an operation waits for it.
template <int W>
__attribute__((noinline)) i64 operand(Eval &ev, u64 *dest, i64 op) {
  u64 right[W];
  set_zero(right, ev.prec);
  const bool product = op == kTimes || op == kOver;
  const i64 r = product ? unary(ev, right) : term(ev, right);
  if (r == kFail) return r;
  switch (op) {
    case kTimes:
      morvel_float_mul(dest, dest, right, ev.prec);
      break;
    case kOver:
      morvel_float_div(dest, dest, right, ev.prec);
      break;
    case kPlus:
      morvel_float_add(dest, dest, right, ev.prec);
      break;
    default:
      morvel_float_sub(dest, dest, right, ev.prec);
      break;
  }
  return r;
}

// The check's right operand: the same walk, nothing computed; its stack is
// what the evaluation's would be.
i64 check_operand(Eval &ev, u64 *, i64 op) {
  ev.enter(ev.operand_frame);
  const i64 r = op == kTimes || op == kOver ? unary(ev, nullptr) : term(ev, nullptr);
  ev.leave(ev.operand_frame);
  return r;
}

i64 term(Eval &ev, u64 *dest) {
  i64 r = unary(ev, dest);
  while (r == kTimes || r == kOver) r = ev.operand(ev, dest, r);
  return r;
}

i64 expression(Eval &ev, u64 *dest) {
  i64 r = term(ev, dest);
  while (r == kPlus || r == kMinus) r = ev.operand(ev, dest, r);
  return r;
}

// The right operands' numbers: the smallest size of at least n+1 words.
struct OperandSize {
  i64 words;
  Operand operand;
};
constexpr OperandSize kOperandSizes[] = {
    {4, operand<4>},     {8, operand<8>},     {16, operand<16>},
    {32, operand<32>},   {64, operand<64>},   {128, operand<128>},
    {256, operand<256>}, {512, operand<512>}, {kArrayWords, operand<kArrayWords>},
};

ExpressionResult walk(const char *text, u64 *dest, i64 n, bool evaluate) {
  const OperandSize *size = kOperandSizes;
  while (size->words <= n && size->words < kArrayWords) ++size;
  Eval ev{};
  ev.text = ev.ptr = ev.last = reinterpret_cast<const unsigned char *>(text);
  ev.prec = n;
  ev.operand = evaluate ? size->operand : check_operand;
  ev.operand_frame = kOperandFrame + 8 * static_cast<u64>(size->words);
  ev.status = ExpressionStatus::read;
  ev.enter(kLevelFrame);
  const i64 r = expression(ev, dest);
  const size_t stop = static_cast<size_t>(ev.last - ev.text);
  if (ev.status == ExpressionStatus::read) return {ev.status, r, stop, stop, 0, ev.deepest};
  return {ev.status, ev.ending, stop, static_cast<size_t>(ev.at - ev.text), ev.length, ev.deepest};
}

}  // namespace

ExpressionResult lumval::detail::evaluate_expression(const char *text, u64 *dest, i64 n) {
  return walk(text, dest, n, true);
}

ExpressionResult lumval::detail::check_expression(const char *text, i64 n) { return walk(text, nullptr, n, false); }

extern "C" int64_t morvel_float_etolv(const char *text, uint64_t *dest, int64_t n) {
  n = outer_int(n);
  if (n > kMaxBufferedPrecision) return kEnd;
  const ExpressionResult r = evaluate_expression(text, dest, n);
  switch (r.status) {
    case ExpressionStatus::read:
      break;
    case ExpressionStatus::unclosed:
      fail("Too many ('s.\n");
    case ExpressionStatus::too_deep:
      fail("Too many nested ('s.\n");
    case ExpressionStatus::unknown_constant:
      unknown_constant(text + r.at + 1, r.length < kMaxTextLength ? r.length : kMaxTextLength);
  }
  return r.token;
}
