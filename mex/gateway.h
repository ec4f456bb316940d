// The frame every gateway shares: how its right-hand arguments are read and
// converted, the checks made before anything is touched, and the text buffer.
//
// A gateway reads its arguments by position. Scalars come from mxGetScalar and
// are converted as counts, option flags or integer values; numbers, digit
// arrays and raw words are the arrays' storage used in place as 64-bit words.
// Results go into the caller's arrays; only lt, lvtod and the two formatters
// create a left-hand result, and a call asking any gateway for more results
// than it creates is refused before anything else is looked at.
//
// Every check raises a MATLAB error (mexErrMsgIdAndTxt, identifier
// "lumval:<gateway>:<what>") before the gateway writes anything or calls the
// library, so a bad call leaves the caller's arrays as they were. Whatever
// would end the process inside the library (a malformed text, a domain
// error) or overflow the host's stack (stack.h) is refused this way first:
// a gateway never ends the MATLAB session. The error unwinds the gateway's
// frame without running destructors: nothing here has one.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "conversion/reader_status.h"
#include "kernels/settings/flavour.h"
#include "lumval.h"
#include "mex/mex_api.h"
#include "mex/stack.h"

// Messages are formatted with the C99 printf family (on Windows mingw's own,
// __USE_MINGW_ANSI_STDIO, rather than the system's).
#if defined(_WIN32)
#define LUMVAL_MEX_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define LUMVAL_MEX_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

namespace lumval::mex {

// The library's limits (kernels/settings/limits.h, through the readers'
// status interface) bound the gateways' arguments: the text buffer of
// kTextBytes (the text argument of etolv and ctolv, at most kMaxTextLength
// characters and the NUL, and the output of the two formatters), the
// conversions' precisions up to kMaxBufferedPrecision and the constants' up to
// kMaxConstantPrecision.

// The largest size, element count or word count of a vector or matrix
// gateway: their counters are signed 32-bit.
inline constexpr uint64_t max_run_count = 0x7FFFFFFF;

// ---- scalar conversions ------------------------------------------------------

inline constexpr double two63 = 9223372036854775808.0;
inline constexpr double two64 = 18446744073709551616.0;
inline constexpr double two31 = 2147483648.0;
// What the processor's truncating conversion gives for a value out of range.
inline constexpr uint64_t indefinite64 = 0x8000000000000000;
inline constexpr int32_t indefinite32 = INT32_MIN;

// Count: an unsigned 64-bit integer. Below 2^63 the value is truncated toward
// zero as a signed integer (so -1 gives all ones); from 2^63 on, x - 2^63 is
// truncated and bit 63 set, so every integral double up to 2^64 - 2048 keeps
// its value. NaN and values beyond the signed range give 2^63.
constexpr uint64_t count_from(double x) {
  if (x < two63) {
    if (x >= -two63) return static_cast<uint64_t>(static_cast<int64_t>(x));
    return indefinite64;
  }
  if (x < two64) return static_cast<uint64_t>(static_cast<int64_t>(x - two63)) | indefinite64;
  return indefinite64;  // also NaN
}

// Option flag: truncated toward zero to a signed 32-bit integer; nonzero is
// yes, so every value strictly between -1 and 1 is no.
constexpr int32_t option_from(double x) {
  if (x > -two31 - 1.0 && x < two31) return static_cast<int32_t>(x);
  return indefinite32;  // out of range or NaN: nonzero
}

// Integer value: truncated toward zero to a signed 64-bit integer (32-bit in
// the Windows flavour).
constexpr bool integer_fits(double x) {
  if constexpr (flavour_windows) return x > -two31 - 1.0 && x < two31;
  return x >= -two63 && x < two63;
}
constexpr bool integer_fits(int64_t v) {
  if constexpr (flavour_windows) return v >= INT32_MIN && v <= INT32_MAX;
  return true;
}
constexpr int64_t integer_from(double x) {
  if constexpr (flavour_windows) return option_from(x);
  if (x >= -two63 && x < two63) return static_cast<int64_t>(x);
  return static_cast<int64_t>(indefinite64);
}

// a + b, held at 2^64 - 1 instead of wrapping.
constexpr uint64_t saturating_add(uint64_t a, uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

// Whether x converts to a count as the value it is: not NaN, not negative
// beyond what truncation makes 0, and below 2^64.
constexpr bool is_count(double x) { return x > -1.0 && x < two64; }

// A scalar as the caller passed it, for messages: NaN, Inf or -Inf, or the
// integer it truncates to (so -1 shows as -1 and 3.9 as 3).
struct Shown {
  char text[32];
};
inline Shown shown(double x) {
  Shown s;
  if (std::isnan(x)) {
    std::snprintf(s.text, sizeof s.text, "NaN");
  } else if (std::isinf(x)) {
    std::snprintf(s.text, sizeof s.text, "%sInf", x < 0 ? "-" : "");
  } else if (x >= two63 || x < -two63) {
    std::snprintf(s.text, sizeof s.text, "%.0f", x);  // integral at this size: printed exactly
  } else {
    std::snprintf(s.text, sizeof s.text, "%lld", static_cast<long long>(static_cast<int64_t>(x)));
  }
  return s;
}

// ---- the frame -------------------------------------------------------------

// One call of a gateway: its name and right-hand arguments. Argument numbers
// in messages count from 1, as MATLAB users do.
struct Frame {
  const char *gateway;
  int nrhs;
  const mxArray **prhs;

  // The frame of a gateway that creates `results` left-hand results (0, or 1
  // for lt, lvtod and the formatters). A call asking for more is refused
  // here, first: MATLAB and Octave would raise their own error only after
  // the gateway returned, its results already written.
  Frame(const char *gateway_, int nlhs, int nrhs_, const mxArray **prhs_, int results = 0)
      : gateway(gateway_), nrhs(nrhs_), prhs(prhs_) {
    if (nlhs <= results) return;
    if (results == 0)
      fail("nlhs", "%s returns no output (it writes its results into the arrays passed to it); %d requested", gateway,
           nlhs);
    fail("nlhs", "%s returns %d output%s; %d requested", gateway, results, results == 1 ? "" : "s", nlhs);
  }

  [[noreturn]] void raise(const char *what, const char *message) const {
    char identifier[128];
    std::snprintf(identifier, sizeof identifier, "lumval:%s:%s", gateway, what);
    mexErrMsgIdAndTxt(identifier, "%s", message);
    __builtin_unreachable();
  }

  // Formats the message and raises it; never returns (so the callers'
  // va_end is not reached: the error unwinds their frames).
  [[noreturn]] void vraise(const char *what, const char *format, va_list args) const {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    raise(what, message);
  }

  [[noreturn]] void fail(const char *what, const char *format, ...) const LUMVAL_MEX_PRINTF(3, 4) {
    va_list args;
    va_start(args, format);
    vraise(what, format, args);
  }

  // Refuses the call (domain) unless `inside`: the answer of the library's
  // own status-returning domain test, asked before the routine that would
  // end the process runs, e.g. with a test `defined` of the function:
  //   f.domain(defined(x, n), "argument 2 (x) must not be negative");
  void domain(bool inside, const char *format, ...) const LUMVAL_MEX_PRINTF(3, 4) {
    if (inside) return;
    va_list args;
    va_start(args, format);
    vraise("domain", format, args);
  }

  // Refuses the call (length) unless `fits`: a text, or a count of elements,
  // beyond what the library or the gateway can take.
  void length(bool fits, const char *format, ...) const LUMVAL_MEX_PRINTF(3, 4) {
    if (fits) return;
    va_list args;
    va_start(args, format);
    vraise("length", format, args);
  }

  // The call must have at least `count` right-hand arguments, named in `names`.
  void need_arguments(int count, const char *names) const {
    if (nrhs < count)
      fail("nrhs", "%s needs %d argument%s (%s), got %d", gateway, count, count == 1 ? "" : "s", names, nrhs);
  }

  const mxArray *arg(int i) const { return prhs[i]; }

  // Storage and scalars come from full numeric, char or logical arrays: the
  // storage of a cell, a structure or a sparse array is not a run of words.
  void plain(int i, const char *name) const {
    const mxArray *a = arg(i);
    if (!(mxIsNumeric(a) || mxIsChar(a) || mxIsLogical(a)) || mxIsSparse(a))
      fail("class", "argument %d (%s) must be a full numeric, char or logical array", i + 1, name);
  }

  // Storage of at least `words` 64-bit words (elements x element size bytes);
  // `rule` says where the count comes from, e.g. "n+1". The array must hold
  // the words in place: a complex array's storage is not one run of words
  // (Octave hands a MEX function a copy of its real part, so what is
  // written there is lost), and a logical array holds truth values.
  uint64_t *storage(int i, const char *name, uint64_t words, const char *rule) const {
    plain(i, name);
    const mxArray *a = arg(i);
    if (mxIsComplex(a))
      fail("class", "argument %d (%s) must be a real array: a complex array cannot hold 64-bit words in place", i + 1,
           name);
    if (mxIsLogical(a))
      fail("class", "argument %d (%s) must be a numeric array: a logical array holds truth values, not 64-bit words",
           i + 1, name);
    const unsigned __int128 bytes = static_cast<unsigned __int128>(mxGetNumberOfElements(a)) * mxGetElementSize(a);
    if (bytes < static_cast<unsigned __int128>(words) * 8 || (words > 0 && mxGetData(a) == nullptr)) {
      const unsigned __int128 whole = bytes / 8;
      const unsigned long long have = whole > UINT64_MAX ? UINT64_MAX : static_cast<unsigned long long>(whole);
      const unsigned odd = static_cast<unsigned>(bytes % 8);
      char rest[24] = "";
      if (odd != 0) std::snprintf(rest, sizeof rest, " and %u byte%s", odd, odd == 1 ? "" : "s");
      fail("size", "argument %d (%s) must hold at least %llu word%s of 64 bits (%s); it holds %llu word%s%s", i + 1,
           name, static_cast<unsigned long long>(words), words == 1 ? "" : "s", rule, have, have == 1 ? "" : "s", rest);
    }
    return static_cast<uint64_t *>(mxGetData(a));
  }

  // Storage of 64-bit integer words used as they are, not numbers (a format
  // control word, a decimal exponent, a pivot vector): an int64 or uint64
  // array, so that each element is one such word. In any other class the
  // words would be bit patterns of its elements, such as a double's.
  uint64_t *integer_words(int i, const char *name, uint64_t words, const char *rule) const {
    plain(i, name);
    const mxClassID c = mxGetClassID(arg(i));
    if (c != mxINT64_CLASS && c != mxUINT64_CLASS)
      fail("class", "argument %d (%s) must be an int64 or uint64 array, whose elements are 64-bit words; got %s", i + 1,
           name, mxGetClassName(arg(i)));
    return storage(i, name, words, rule);
  }

  // Storage of one number of precision n: n+1 words.
  uint64_t *number(int i, const char *name, uint64_t n) const { return storage(i, name, saturating_add(n, 1), "n+1"); }

  // The vector and matrix gateways count elements, rows, columns and words in
  // signed 32-bit counters: every size, element count and word count of a
  // call stays below 2^31.

  // The precision w of a vector or matrix gateway: at least lo, small enough
  // that one number (w+1 words) fits a run and, given the stack that the
  // library's scratch takes (stack.h), one whose scratch fits the budget.
  uint64_t run_precision(int i, uint64_t lo, uint64_t (*need)(uint64_t) = nullptr) const {
    return precision(i, "w", lo, max_run_count - 1, need);
  }

  // A size (length, row or column count) below 2^31.
  uint64_t size(int i, const char *name) const {
    const double x = scalar(i, name);
    const uint64_t v = count_from(x);
    if (!is_count(x) || v > max_run_count)
      fail("size", "argument %d (%s) must be a size below 2^31, got %s", i + 1, name, shown(x).text);
    return v;
  }

  // Storage of a run of `numbers` numbers of precision w, back to back
  // ((w+1) words each), in fewer than 2^31 words. `rule` says where the
  // count comes from, e.g. "m*k numbers of w+1 words".
  uint64_t *run(int i, const char *name, uint64_t numbers, uint64_t w, const char *rule) const {
    const unsigned __int128 words = static_cast<unsigned __int128>(numbers) * (static_cast<unsigned __int128>(w) + 1);
    if (words > max_run_count)
      fail("size", "argument %d (%s) must fit in fewer than 2^31 words, got %llu (%s)", i + 1, name,
           static_cast<unsigned long long>(words > UINT64_MAX ? UINT64_MAX : words), rule);
    return storage(i, name, static_cast<uint64_t>(words), rule);
  }

  // Arguments i and j must not share storage: a result or work array that is
  // also an operand would be read after it was overwritten. (MATLAB and
  // Octave arrays either share all their storage or none; a variable copied
  // with b = a shares a's until one of them is changed by MATLAB code.)
  void apart(int i, const char *a, int j, const char *b) const {
    const auto span = [this](int k, uintptr_t &lo, uintptr_t &hi) {
      lo = reinterpret_cast<uintptr_t>(mxGetData(arg(k)));
      hi = lo + mxGetNumberOfElements(arg(k)) * mxGetElementSize(arg(k));
    };
    uintptr_t lo_i, hi_i, lo_j, hi_j;
    span(i, lo_i, hi_i);
    span(j, lo_j, hi_j);
    if (lo_i < hi_i && lo_j < hi_j && lo_i < hi_j && lo_j < hi_i)
      fail("overlap", "arguments %d (%s) and %d (%s) must not share storage", i + 1, a, j + 1, b);
  }

  // The first element of a scalar argument, as a double.
  double scalar(int i, const char *name) const {
    plain(i, name);
    if (mxGetNumberOfElements(arg(i)) == 0) fail("class", "argument %d (%s) must not be empty", i + 1, name);
    return mxGetScalar(arg(i));
  }

  uint64_t count(int i, const char *name) const { return count_from(scalar(i, name)); }

  // A precision from lo to hi. With `need`, the stack that the library's
  // scratch takes at precision n (stack.h), also one whose scratch fits the
  // stack budget of a gateway call. NaN and negative values are no
  // precision at all, whatever count their bits would make.
  uint64_t precision(int i, const char *name, uint64_t lo, uint64_t hi, uint64_t (*need)(uint64_t) = nullptr) const {
    const double x = scalar(i, name);
    const uint64_t n = count_from(x);
    const bool counted = is_count(x);
    const bool fits = need == nullptr || stack::fits(need(n));
    if (counted && n >= lo && n <= hi && fits) return n;
    if (need != nullptr) hi = stack::largest_fitting(need, lo, hi);
    const Shown got = shown(x);
    if (hi == UINT64_MAX)
      fail("precision", "argument %d (%s) must be a precision of at least %llu, got %s", i + 1, name,
           static_cast<unsigned long long>(lo), got.text);
    if (counted && !fits)
      fail("precision",
           "argument %d (%s) must be a precision from %llu to %llu, got %s: a larger one needs more than "
           "the %llu KiB of stack a gateway call may take",
           i + 1, name, static_cast<unsigned long long>(lo), static_cast<unsigned long long>(hi), got.text,
           static_cast<unsigned long long>(stack::budget / 1024));
    fail("precision", "argument %d (%s) must be a precision from %llu to %llu, got %s", i + 1, name,
         static_cast<unsigned long long>(lo), static_cast<unsigned long long>(hi), got.text);
  }

  int32_t option(int i, const char *name) const { return option_from(scalar(i, name)); }

  // An integer value. An int64 or uint64 argument is read exactly from its
  // storage (through a double, integers beyond 2^53 would be rounded); any
  // other class through mxGetScalar's double, truncated toward zero.
  int64_t integer(int i, const char *name) const {
    const double x = scalar(i, name);
    const mxClassID c = mxGetClassID(arg(i));
    bool fits;
    int64_t v;
    if (c == mxINT64_CLASS || c == mxUINT64_CLASS) {
      uint64_t bits;
      std::memcpy(&bits, mxGetData(arg(i)), sizeof bits);
      v = static_cast<int64_t>(bits);
      fits = (c == mxINT64_CLASS || bits <= INT64_MAX) && integer_fits(v);
    } else {
      fits = integer_fits(x);
      v = integer_from(x);
    }
    if (!fits) {
      if constexpr (flavour_windows)
        fail("value", "argument %d (%s) must be an integer value from -2^31 to 2^31-1", i + 1, name);
      fail("value", "argument %d (%s) must be an integer value from -2^63 to 2^63-1", i + 1, name);
    }
    return v;
  }

  double value(int i, const char *name) const { return scalar(i, name); }

  // The first 64-bit word of an int64 or uint64 argument.
  uint64_t raw_word(int i, const char *name) const { return integer_words(i, name, 1, "one word")[0]; }

  void text(int i, const char *name) const {
    if (!mxIsChar(arg(i))) fail("class", "argument %d (%s) must be a char array", i + 1, name);
  }

  // Copies a text argument into a buffer of kTextBytes: refused (length) when
  // it has more than kMaxTextLength characters or does not fit. Returns
  // its number of characters (a NUL among them ends the text in the buffer).
  size_t copy_text(int i, const char *name, char *buffer) const {
    const size_t characters = mxGetNumberOfElements(arg(i));
    length(characters <= static_cast<size_t>(kMaxTextLength) && api::get_string(arg(i), buffer, kTextBytes) == 0,
           "argument %d (%s) must be a text of at most %zu characters, got %zu", i + 1, name,
           static_cast<size_t>(kMaxTextLength), characters);
    return characters;
  }
};

// Precision as the library takes it (the Windows flavour reads the low 32
// bits outside the arithmetic core).
inline int64_t outer_precision(uint64_t n) { return outer_int(static_cast<int64_t>(n)); }

// ---- families ------------------------------------------------------------------

using RoundedOperation = uint64_t (*)(uint64_t *, const uint64_t *, const uint64_t *, int64_t);

// add, sub, mul, div: z = x op y rounded to nearest, in place. `need` is the
// operation's stack at precision n (null: none that grows with n).
inline void rounded_operation(const char *gateway, RoundedOperation operation, uint64_t (*need)(uint64_t), int nlhs,
                              int nrhs, const mxArray *prhs[]) {
  const Frame f{gateway, nlhs, nrhs, prhs};
  f.need_arguments(4, "z, x, y, n");
  const uint64_t n = f.precision(3, "n", 1, UINT64_MAX, need);
  uint64_t *z = f.number(0, "z", n);
  const uint64_t *x = f.number(1, "x", n);
  const uint64_t *y = f.number(2, "y", n);
  const uint64_t guard = operation(z, x, y, static_cast<int64_t>(n));
  morvel_float_round_near(z, guard, static_cast<int64_t>(n));
}

// The two formatters: text = format(control word, digit array, decimal exponent).
using Formatter = void (*)(uint64_t, uint64_t *, int64_t, char *);

// Longest text (with its NUL) that a formatter writes for p decimal places and
// the decimal exponent e10; at least 2^64 - 1 when it does not fit a word.
inline uint64_t formatted_bytes(bool scientific, uint64_t p, int64_t e10) {
  // sign, leading digit, point, p places, letter, exponent sign, 19 digits, NUL
  if (scientific) return p + 25;
  if (e10 < 0) return p + 4;  // sign, "0.", p places, NUL
  // sign, e10 + 1 integer digits and one more after a carry, point, p places, NUL
  return saturating_add(static_cast<uint64_t>(e10), p + 5);
}

inline void format_gateway(const char *gateway, bool scientific, Formatter formatter, int nlhs, mxArray *plhs[],
                           int nrhs, const mxArray *prhs[]) {
  const Frame f{gateway, nlhs, nrhs, prhs, 1};
  f.need_arguments(3, "control, d, e");
  const uint64_t control = f.raw_word(0, "control");
  const int64_t e10 = static_cast<int64_t>(f.raw_word(2, "e"));
  const uint64_t length = control & 0xFFFF;
  const uint64_t places = (control >> 16) & 0xFFFF;
  if (length == 0)
    f.fail("control", "argument 1 (control) must give a digit-array length (bits 0 to 15) of at least 1");
  uint64_t *d = f.storage(1, "d", length, "the digit-array length of the control word");
  const uint64_t bytes = formatted_bytes(scientific, places, e10);
  f.length(bytes <= static_cast<uint64_t>(kTextBytes),
           "arguments 1 and 3 (control, e): %llu decimal places with the decimal exponent %lld need "
           "a text of up to %llu bytes; the limit is %llu",
           static_cast<unsigned long long>(places), static_cast<long long>(e10), static_cast<unsigned long long>(bytes),
           static_cast<unsigned long long>(kTextBytes));
  static_assert(stack::fits(kTextBytes + stack::formatter));
  char text[kTextBytes];
  std::memset(text, 0, sizeof text);
  formatter(control, d, e10, text);
  plhs[0] = mxCreateString(text);
}

}  // namespace lumval::mex
