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
// precision, depth) lives in one record per call, so the evaluator is
// reentrant.
//
// Bounds:
// - Runs of unary signs are counted in a loop, not by recursion: any number
//   of them costs no stack.
// - Parentheses nest at most kMaxDepth deep; the next "(" ends the process
//   with "Too many nested ('s.\n" and exit status 1 (each level keeps two
//   1024-word numbers on the stack).
// - A decimal literal is read in place, whatever its length. A name or
//   hexadecimal text goes through a token buffer of 65535 characters; a
//   longer one is consumed whole: hexadecimal text keeps what is read of it
//   (the last 16 digits of each of the first n+1 fields), a name that long is
//   unknown and its message shows its first 65535 characters.
// - A missing right operand ("2+", "2*", "2*/3") is +0.
// - A precision above 1022 evaluates nothing: dest is left as it is and 10
//   is returned.
#include <cstdio>
#include <cstdlib>

#include "conversion/expression.h"
#include "lumval.h"
#include "word.h"

using namespace lumval;

namespace {

constexpr i64 kNumberWords = 1024;  // scratch numbers; with the conversions n <= 1022
constexpr i64 kMaxPrecision = 1022;
constexpr i64 kTokenBuffer = 65536;
constexpr int kMaxDepth = detail::kMaxExpressionDepth;

enum Token : i64 {
  kEnd = 10,
  kOpen = 40,
  kClose = 41,
  kTimes = 42,
  kPlus = 43,
  kMinus = 45,
  kOver = 47,
  kValue = 118,
};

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

struct Eval {
  const unsigned char *ptr;  // the next unread character
  i64 prec;
  int depth;
  char token[kTokenBuffer];
  u64 lookahead[kNumberWords];  // takes a value that follows an operand; never read
};

// The characters [from, to) as a NUL-terminated text in the token buffer
// (at most its size minus one).
const char *buffer_token(Eval &ev, const unsigned char *from, const unsigned char *to) {
  i64 len = to - from;
  if (len > kTokenBuffer - 1) len = kTokenBuffer - 1;
  for (i64 i = 0; i < len; ++i) ev.token[i] = static_cast<char>(from[i]);
  ev.token[len] = '\0';
  return ev.token;
}

// Hexadecimal text too long for the token buffer, reduced to what the reader
// takes from it: the last 16 digits of each of the first n+1 fields.
const char *compact_hex(Eval &ev, const unsigned char *from, const unsigned char *to) {
  char *out = ev.token;
  i64 field = 0;
  const unsigned char *p = from;
  while (p < to && field <= ev.prec) {
    const unsigned char *start = p;
    while (p < to && *p != ':') ++p;
    const unsigned char *keep = p - start > 16 ? p - 16 : start;
    while (keep < p) *out++ = static_cast<char>(*keep++);
    if (p < to) *out++ = static_cast<char>(*p++);  // the ':'
    ++field;
  }
  *out = '\0';
  return ev.token;
}

// Reads one token; a value is converted into `number`.
i64 token(Eval &ev, u64 *number) {
  const Lexeme t = lex(ev.ptr);
  ev.ptr = t.end;
  if (t.code != kValue) return t.code;
  switch (t.value) {
    case Value::name:
      morvel_float_ctolv(buffer_token(ev, t.text, t.end), number, ev.prec);
      break;
    case Value::hex:
      morvel_float_htolv(
          t.end - t.text <= kTokenBuffer - 1 ? buffer_token(ev, t.text, t.end) : compact_hex(ev, t.text, t.end),
          number, ev.prec);
      break;
    case Value::decimal:
      // Read in place: the literal's grammar stops the reader at the token's
      // end or before it, as on a copy of the token.
      morvel_float_atolv(reinterpret_cast<const char *>(t.text), number, ev.prec);
      break;
    case Value::empty:
      morvel_float_atolv("", number, ev.prec);
      break;
  }
  return kValue;
}

// +0 in all n+1 words: the value of a missing right operand.
void set_zero(u64 *x, i64 n) {
  for (i64 i = 0; i <= n && i < kNumberWords; ++i) x[i] = 0;
}

i64 expression(Eval &ev, u64 *dest);

i64 unary(Eval &ev, u64 *dest) {
  bool negate = false;
  i64 t = token(ev, dest);
  while (t == kMinus || t == kPlus) {
    if (t == kMinus) negate = !negate;
    t = token(ev, dest);
  }
  i64 r;
  if (t == kOpen) {
    if (++ev.depth > kMaxDepth) fail("Too many nested ('s.\n");
    r = expression(ev, dest);
    --ev.depth;
    if (r != kClose) fail("Too many ('s.\n");
    r = token(ev, ev.lookahead);
  } else if (t == kValue) {
    r = token(ev, ev.lookahead);
  } else {
    r = t;  // end, ")", "*" or "/": dest is not written
  }
  if (negate) dest[0] ^= kSign;
  return r;
}

i64 term(Eval &ev, u64 *dest) {
  u64 right[kNumberWords];
  i64 r = unary(ev, dest);
  while (r == kTimes || r == kOver) {
    const i64 op = r;
    set_zero(right, ev.prec);
    r = unary(ev, right);
    if (op == kTimes) {
      morvel_float_mul(dest, dest, right, ev.prec);
    } else {
      morvel_float_div(dest, dest, right, ev.prec);
    }
  }
  return r;
}

i64 expression(Eval &ev, u64 *dest) {
  u64 right[kNumberWords];
  i64 r = term(ev, dest);
  while (r == kPlus || r == kMinus) {
    const i64 op = r;
    set_zero(right, ev.prec);
    r = term(ev, right);
    if (op == kPlus) {
      morvel_float_add(dest, dest, right, ev.prec);
    } else {
      morvel_float_sub(dest, dest, right, ev.prec);
    }
  }
  return r;
}

}  // namespace

namespace lumval::detail {

i64 expression_depth(const char *text, i64 limit) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  i64 depth = 0, deepest = 0;
  bool operand = true;  // an operand is expected next
  while (deepest <= limit) {
    const Lexeme t = lex(p);
    if (t.code == kEnd) break;
    if (operand) {
      if (t.code == kMinus || t.code == kPlus || t.code == kOpen) {
        if (t.code == kOpen && ++depth > deepest) deepest = depth;
        p = t.end;
        continue;
      }
      // a value, or a missing operand before ")", "*" or "/" (not taken)
      if (t.code == kValue) p = t.end;
      operand = false;
    } else if (t.code == kPlus || t.code == kMinus || t.code == kTimes || t.code == kOver) {
      operand = true;
      p = t.end;
    } else if (t.code == kClose && depth > 0) {
      --depth;
      p = t.end;
    } else {
      break;  // the evaluation ends here
    }
  }
  return deepest;
}

}  // namespace lumval::detail

extern "C" int64_t morvel_float_etolv(const char *text, uint64_t *dest, int64_t n) {
  n = outer_int(n);
  if (n > kMaxPrecision) return kEnd;
  Eval ev;
  ev.ptr = reinterpret_cast<const unsigned char *>(text);
  ev.prec = n;
  ev.depth = 0;
  return expression(ev, dest);
}
