/*
 * lumval: extended-precision binary floating point.
 *
 * A number of precision n is n+1 unsigned 64-bit words:
 *   word 0      sign (bit 63) and exponent biased by 0x3FFFFFFFFFFFFFFF
 *   words 1..n  fraction below an implicit leading one, word 1 most significant
 * Exponent field 0 is a (signed) zero, 0x7FFFFFFFFFFFFFFF an infinity.
 *
 * The arithmetic kernels store their result truncated toward zero and return
 * a guard word describing what was cut off; the morvel_float_round_* functions
 * turn a truncated result and its guard word into a rounded one.
 *
 * Every routine takes its destination first (conversions from text and from
 * doubles take their source first), then operands, then the precision.
 *
 * Rules common to the routines below, unless a routine says otherwise:
 *
 * Precision. The smallest precision is n = 1 (fixed-point arrays: 1 word).
 *   Below it a routine reads and writes nothing and returns 0, except that
 *   morvel_float_lt compares the exponent words alone, the conversions into
 *   numbers write the exponent word alone at n = 0, and morvel_float_etolv
 *   evaluates at that precision through routines that write at most word 0.
 *   The arithmetic has no largest precision but the caller's stack; the
 *   conversions and the decimal output compute at most 1022 words.
 *
 * Storage. The destination may be the same storage as any operand; operands
 *   and destination must not overlap otherwise. A zero or infinity produced
 *   from special operands writes the exponent word alone.
 *
 * Stack. All scratch lives on the caller's stack; nothing is allocated on
 *   the heap. Each routine needs less than 1 KB of stack beyond the scratch
 *   stated for it (m is n rounded up to even).
 *
 * Threads. Every routine is reentrant: it touches only its arguments and
 *   its own stack.
 *
 * Ending the process. Only the conversions from text end the process, on
 *   input they cannot read: they write one fixed message on standard error
 *   and exit with status 1 (each is named below). Nothing else reports
 *   anything: overflow gives an infinity, underflow a zero, x/0 an infinity.
 */
#ifndef LUMVAL_H
#define LUMVAL_H

#include <stdint.h>

#if defined(LUMVAL_STATIC_ONLY) || !defined(__GNUC__)
#define LUMVAL_API
#else
#define LUMVAL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- rounding ------------------------------------------------------------ */
/* c rounded in place from its guard word g: to nearest (ties to even), toward
 * +infinity, toward -infinity, toward zero (c unchanged). The reserved guard
 * 0xFFFFFFFFFFFFFFFF adds two units in the directed roundings. */
LUMVAL_API void morvel_float_round_near(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_plus(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_minus(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_chop(uint64_t *c, uint64_t g, int64_t n);

/* ---- arithmetic on numbers (result truncated, guard word returned) ------- */
/* c = a + b, c = a - b; the guard word is exact (all ones never returned). */
LUMVAL_API uint64_t morvel_float_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
/* c = a * b: through morvel_float_mul_h up to 719 words, morvel_float_mul_k
 * above (the Windows flavour always through morvel_float_mul_h).
 * morvel_float_mul_h, the high-half product, returns an upper bound of the
 * cut-off part as its guard word; stack 8n bytes plus at most 36 KB.
 * morvel_float_mul_k, the exact Karatsuba product, returns an exact guard
 * word; stack 56m bytes plus 2 KB (57 KB at n = 1022). */
LUMVAL_API uint64_t morvel_float_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
/* c = a / b; the guard word is an upper-bound estimate; x/0 is an infinity
 * (0/0 included). Stack 16n + 40 bytes. */
LUMVAL_API uint64_t morvel_float_div(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
/* c = a * k, c = a / k for a signed 64-bit k; exact guard word (division:
 * p exact bits, then the sticky bit). x/0 is an infinity of x's sign, 0/0 +0. */
LUMVAL_API uint64_t morvel_float_imul(uint64_t *c, const uint64_t *a, int64_t k, int64_t n);
LUMVAL_API uint64_t morvel_float_idiv(uint64_t *c, const uint64_t *a, int64_t k, int64_t n);

/* ---- comparison and integers --------------------------------------------- */
/* 1 when a < b (with -0 < +0), else 0. Below n = 1 the exponent words alone
 * are compared. */
LUMVAL_API int64_t morvel_float_lt(const uint64_t *a, const uint64_t *b, int64_t n);
/* c = v exactly; all n+1 words are written (the Windows flavour reads the
 * low 32 bits of v in morvel_float_ltolv). */
LUMVAL_API void morvel_float_ltolv(uint64_t *c, int64_t v, int64_t n);
LUMVAL_API void morvel_float_ulong(uint64_t *c, uint64_t v, int64_t n);

/* ---- fixed-point arrays: word 0 integer part, words 1..n-1 fraction ----- */
/* n is the word count of every array of the call; the destination may be any
 * operand. c = a + b and c = a - b modulo 2^(64n), returning the carry or
 * borrow out of word 0; c = a * m modulo 2^(64n), returning the word carried
 * out of word 0. */
LUMVAL_API uint64_t morvel_array_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_imul(uint64_t *c, const uint64_t *a, uint64_t m, int64_t n);
/* q = a / d rounded to nearest (ties to even) on the last word; returns the
 * remainder of the truncated division. Words 0 .. *first_nonzero - 1 of a
 * are taken as zero and not read; *first_nonzero moves on by one when the
 * quotient's word there is zero (a negative counter is taken as 0). d = 0
 * gives all ones from the counter on and remainder 0. */
LUMVAL_API uint64_t morvel_array_idiv(uint64_t *q, const uint64_t *a, uint64_t d, int64_t n,
                                      int64_t *first_nonzero);
/* c = a * b at n words, returning the word carried above the integer word:
 * through morvel_array_mul_h up to 719 words, morvel_array_mul_k above (the
 * Windows flavour always through morvel_array_mul_h). morvel_array_mul_h
 * rounds up when its estimate of the word below reaches one half; stack 8n
 * bytes plus at most 36 KB. morvel_array_mul_k rounds the exact product to
 * nearest, ties to even; stack 56m bytes plus 2 KB. A rounding carry out of
 * the integer word is dropped. */
LUMVAL_API uint64_t morvel_array_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);

/* ---- conversions ---------------------------------------------------------- */
/* Decimal literal into a number, rounded on one bit; precisions above 1022 are
 * computed at 1022 and continued with zero words. Never ends the process.
 * Stack at most 170 KB. */
LUMVAL_API void morvel_float_atolv(const char *text, uint64_t *dest, int64_t n);
/* Named constant (pi, e, ln2, ln10, atan_h, atan_q, g, ...), truncated; words
 * beyond the table's 1024 are zero. An unknown name ends the process with
 * "Unkown constant: #<name>". */
LUMVAL_API void morvel_float_ctolv(const char *name, uint64_t *dest, int64_t n);
/* Hexadecimal words separated by ':'; missing words are zero. A character
 * that is not a hexadecimal digit ends the process with
 * "Unexpected character: <c>". */
LUMVAL_API void morvel_float_htolv(const char *text, uint64_t *dest, int64_t n);
/* Double into a number, exactly; a NaN writes nothing and prints
 * "Warning: Can't convert NaN to a lumval number." on standard error. */
LUMVAL_API void morvel_float_dtolv(double value, uint64_t *dest, int64_t n);
/* Number to a double from its exponent word and mantissa word 1. */
LUMVAL_API double morvel_float_lvtod(const uint64_t *x);
/* Expression of literals, #constants, @hexadecimal words, + - * / and
 * parentheses, evaluated with truncating operations; a precision above 1022
 * evaluates nothing. Returns the token that ended the evaluation: 10 end of
 * text, 40 '(', 41 ')', 118 a value. Ends the process with "Too many ('s."
 * for an unclosed parenthesis, "Too many nested ('s." past 200 levels, and
 * as morvel_float_ctolv and morvel_float_htolv do. Stack about 260 KB plus
 * 17 KB per level of parentheses. */
LUMVAL_API int64_t morvel_float_etolv(const char *text, uint64_t *dest, int64_t n);

/* ---- decimal output --------------------------------------------------------- */
/* |x| ~ digits * 10^exponent; digits has n+2 words, leading decimal digit in
 * word 0. Writes nothing for n outside 1..1022. Stack at most 90 KB. */
LUMVAL_API void morvel_convert_pow(const uint64_t *x, int64_t *exponent, uint64_t *digits, int64_t n);
/* control: bits 0-15 digit-array length, 16-31 decimal places, 56 'E', 59 trim, 63 '-'.
 * The digit array is consumed. The text takes at most 65536 bytes with its NUL
 * (a fixed text that would be longer is cut, unrounded). Stack (fixed) 66 KB. */
LUMVAL_API void morvel_scientific_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text);
LUMVAL_API void morvel_fixed_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text);

#ifdef __cplusplus
}
#endif

#endif /* LUMVAL_H */
