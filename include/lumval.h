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

/* ---- elementary functions ------------------------------------------------
 * Computed at n+1 mantissa words, truncated to n; the word below is returned
 * as the guard word (nothing is rounded; pass it to morvel_float_round_near
 * for a rounded result). 2 <= n <= 1022. Work arrays and reciprocal tables
 * belong to the caller and must not overlap the numbers of the call. A
 * reciprocal table has 500 rows of n+2 words (500(n+2) words, all zero the
 * first time; it fills itself and serves later calls of the same n only; one
 * table must not be used by two calls at once).
 * Domain errors write one fixed message on standard error and end the process
 * with exit status 1.
 * Windows flavour: n and e are read as 32-bit values, the guard word comes
 * back as its high 32 bits. */

/* r = ln x. work: 3n+6 words. r may be x. Ends the process for x <= 0 (either
 * zero, any negative number): "log : domain error\n". ln(+inf) = +inf, guard 0.
 * Stack: about 16(n+2) bytes besides the products and the division (below
 * 48 KB in all at n = 1022). */
LUMVAL_API uint64_t morvel_float_log(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work, uint64_t *table);
/* dst (m+1 words) = E ln 2 as a number with m mantissa words, E the unbiased
 * exponent of the exponent word `word` (sign ignored); E = 0 writes dst[0] = 0
 * only. m <= 1023. */
LUMVAL_API void morvel_load_ln2(uint64_t word, uint64_t *dst, int64_t m);
/* dst (m+1 words) = 2 atanh(y) = ln((1+y)/(1-y)) for a number y with m
 * mantissa words, 0 < y < 1/3; table rows of m+1 words. dst must not be y. */
LUMVAL_API void morvel_array_log(const uint64_t *y, uint64_t *dst, uint64_t *table, int64_t m);

/* r = x^y = exp(y ln|x|), negative x only for an integer y (its parity gives
 * the sign; an infinite y counts as even). work: 3n+6 words; table as for the
 * logarithm. r must not be y, nor x when x < 0. A zero base gives +0 for
 * y > 0 and +inf for y <= 0, guard 0. Returns the exponential's guard word.
 * Ends the process for x < 0 and a y that is not an integer:
 * "pow : domain error, base is negative.\n". */
LUMVAL_API uint64_t morvel_float_pow(uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *work,
                                     uint64_t *table);
/* r = x^e by binary powering at n+1 words (e < 0: the reciprocal first).
 * work: 2n+4 words. r may be x. Every e is accepted, INT64_MIN included.
 * Ends the process for a zero base with e <= 0: "pow : domain error\n". */
LUMVAL_API uint64_t morvel_float_pow_long(uint64_t *r, const uint64_t *x, int64_t e, int64_t n, uint64_t *work);

/* r = atan x. work: 2n+4 words; table as for the logarithm. r may be x.
 * atan(+-inf) = +-pi/2. Stack: about 8(n+2) bytes besides the products and
 * divisions. */
LUMVAL_API uint64_t morvel_float_atan(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work, uint64_t *table);
/* The three steps of morvel_float_atan on numbers with m mantissa words (m+1
 * words each): the reduction of y below 1/8 in place, returning its flag word
 * (1 sign, 2 reciprocal, 4 atan(1/2), 8 and 16 atan(1/4)); the series
 * dst = atan y for 0 <= y < 1/8 (dst must not be y; table rows of m+1
 * words); the recovery of p in place from the flag word. m <= 1023. */
LUMVAL_API int64_t morvel_atan_arg_reduction(uint64_t *y, int64_t m);
LUMVAL_API void morvel_atan_horner(const uint64_t *y, uint64_t *dst, uint64_t *table, int64_t m);
LUMVAL_API void morvel_atan_recover(uint64_t *p, int64_t flags, int64_t m);

/* r = asin x by its power series on numbers, |x| > sqrt(3)/2 reflected through
 * a square root. work: 5n+10 words. r may be x. No stack beyond the number
 * operations. Slow by design at large n near |x| = sqrt(3)/2 (about 154 terms
 * per word). Ends the process for |x| > 1 (infinities included):
 * "asin : domain error.\n". */
LUMVAL_API uint64_t morvel_float_asin(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);

/* r = a pseudo-random number in [1, 2): three draws of the C library's rand()
 * per mantissa word (words in order; seed with srand for reproducible runs).
 * Not thread-safe beyond what rand() is. */
LUMVAL_API void morvel_float_rand(uint64_t *r, int64_t n);

#ifdef __cplusplus
}
#endif

#endif /* LUMVAL_H */
