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
 * The destination may be one of the operands.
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
LUMVAL_API void morvel_float_round_near(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_plus(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_minus(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_chop(uint64_t *c, uint64_t g, int64_t n);

/* ---- arithmetic on numbers (result truncated, guard word returned) ------- */
LUMVAL_API uint64_t morvel_float_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_div(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_imul(uint64_t *c, const uint64_t *a, int64_t k, int64_t n);
LUMVAL_API uint64_t morvel_float_idiv(uint64_t *c, const uint64_t *a, int64_t k, int64_t n);

/* ---- comparison and integers --------------------------------------------- */
/* 1 when a < b (with -0 < +0), else 0. */
LUMVAL_API int64_t morvel_float_lt(const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API void morvel_float_ltolv(uint64_t *c, int64_t v, int64_t n);
LUMVAL_API void morvel_float_ulong(uint64_t *c, uint64_t v, int64_t n);

/* ---- fixed-point arrays: word 0 integer part, words 1..n-1 fraction ----- */
LUMVAL_API uint64_t morvel_array_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_imul(uint64_t *c, const uint64_t *a, uint64_t m, int64_t n);
LUMVAL_API uint64_t morvel_array_idiv(uint64_t *q, const uint64_t *a, uint64_t d, int64_t n,
                                      int64_t *first_nonzero);
LUMVAL_API uint64_t morvel_array_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);

/* ---- conversions ---------------------------------------------------------- */
LUMVAL_API void morvel_float_atolv(const char *text, uint64_t *dest, int64_t n);
LUMVAL_API void morvel_float_ctolv(const char *name, uint64_t *dest, int64_t n);
LUMVAL_API void morvel_float_htolv(const char *text, uint64_t *dest, int64_t n);
LUMVAL_API void morvel_float_dtolv(double value, uint64_t *dest, int64_t n);
LUMVAL_API double morvel_float_lvtod(const uint64_t *x);
/* Returns the token that ended the evaluation: 10 end of text, 40 '(', 41 ')', 118 a value. */
LUMVAL_API int64_t morvel_float_etolv(const char *text, uint64_t *dest, int64_t n);

/* ---- decimal output --------------------------------------------------------- */
/* |x| ~ digits * 10^exponent; digits has n+2 words, leading decimal digit in word 0. */
LUMVAL_API void morvel_convert_pow(const uint64_t *x, int64_t *exponent, uint64_t *digits, int64_t n);
/* control: bits 0-15 digit-array length, 16-31 decimal places, 56 'E', 59 trim, 63 '-'.
 * The digit array is consumed. */
LUMVAL_API void morvel_scientific_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text);
LUMVAL_API void morvel_fixed_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text);

/* ---- Fortran interface ------------------------------------------------------
 * Fortran programs call every routine above except the decimal and
 * hexadecimal text input, the digit-array and text formatters and the random
 * numbers through entries named after it: stem_f77 takes each number, array,
 * work array and reciprocal table as the address of its words, stem_f90 as
 * the address of a cell (a 64-bit word holding that address); both take every
 * scalar by reference and return the routine's result. Exported with one and
 * with two trailing underscores (morvel_float_add_f77_, morvel_float_add_f77__,
 * ...). The entries are not declared here: C callers use the routines above.
 */

/* x as a Fortran E or F field into out[0 .. len-1], blank-padded, no NUL.
 * instruction: "E12.4", "F8.2", "E", "F.3", ... (w and d default to 6); any
 * other letter gives the hexadecimal word text; an unreadable instruction is
 * reported in out as "Unkown Format Instruction : <instruction>". Zeros print
 * as 0 (with d places), infinities as "Infty" / "-Infty". A text longer than
 * the field starts at byte 0; nothing is written beyond len bytes.
 * Takes under 200 KB of stack. */
LUMVAL_API void morvel_float_fortran_format(char *out, const char *instruction, const uint64_t *x, int64_t n,
                                            int64_t len);
/* "compiled at Mmm dd yyyy hh:mm:ss" in a static buffer, rewritten by every
 * call (not for two threads at once). */
LUMVAL_API const char *morvel_version(void);
/* Replaces the first NUL of text by a blank. */
LUMVAL_API void morvel_trim_c_null(char *text);

#ifdef __cplusplus
}
#endif

#endif /* LUMVAL_H */
