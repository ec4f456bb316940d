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
 *
 * Smallest precision: n = 1 for every routine that takes n (fixed-point
 * arrays: 1 word). Below it a routine reads and writes nothing and returns 0,
 * with three exceptions: morvel_float_lt compares the exponent words alone;
 * at n = 0 the conversions into numbers (ltolv, ulong, atolv, ctolv, htolv,
 * dtolv) write the exponent word alone; morvel_float_etolv evaluates at that
 * precision, through routines that write at most word 0.
 */
#ifndef LUMVAL_H
#define LUMVAL_H

#include <stdint.h>

#if defined(LUMVAL_STATIC_ONLY)
#define LUMVAL_API
#elif defined(_WIN32) && defined(LUMVAL_BUILD_DLL)
#define LUMVAL_API __declspec(dllexport)
#elif defined(_WIN32)
#define LUMVAL_API __declspec(dllimport)
#elif defined(__GNUC__)
#define LUMVAL_API __attribute__((visibility("default")))
#else
#define LUMVAL_API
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

/* ---- elementary functions ------------------------------------------------- */
/*
 * Square root, exponential, sine, cosine, integer part, ceiling, floor and
 * remainder of numbers of precision n, and the series machinery under them.
 *
 * Precision: 2 <= n <= 1022 for the series functions (exp, sin, cos), which
 * compute internally with n+1 mantissa words on fixed-point arrays of n+2
 * words kept on the stack; outside 1 .. 1022 they write nothing and return 0.
 * The square root, integer part, ceiling, floor and remainder take any n >= 2.
 *
 * Nothing here rounds. A function's result is its internal (n+1)-word result
 * truncated to n words, and the returned guard word is the dropped word n+1
 * (exp of a negative argument: the guard word of its final division). In the
 * Windows flavour the series functions and the square root return only the
 * high 32 bits of their guard word (exp of a negative argument excepted).
 *
 * Work arrays belong to the caller: exp, sin and cos take 2n+4 words, sqrt
 * 4n+8, ceil, floor and fmod n+1. A work array never shares storage with a
 * number of the call. r may be x for exp, sin, cos and sqrt; see each entry
 * for the others.
 *
 * Stack: exp, sin and cos need about 24 KiB beyond the arithmetic kernels
 * (the reduction's two numbers of 1025 words and one array of n+2 words).
 *
 * Ending the process (exit status 1, message on standard error):
 *   sqrt of a number with its sign bit set (negative, -0, -infinity): prints
 *     the exponent word as "%016llx\n" on standard output first, then
 *     "sqrt : domain error\n";
 *   fmod by +0 or -0: "fmod: domain error\n".
 */

/* Fixed-point helpers of the series. dst = |x| as a fixed-point array of w
 * words, truncated, e the unbiased exponent of x (reads x words 1 .. w-1;
 * for e >= 0 the integer word is taken modulo 2^64). */
LUMVAL_API void morvel_lumval_to_array(const uint64_t *x, int64_t e, uint64_t *dst, int64_t w);
/* In place: a fixed-point array of n+1 words becomes the number nearest
 * below it (integer word 0: the fraction normalised, or +0). */
LUMVAL_API void morvel_array_to_lumval(uint64_t *a, int64_t n);
/* dst = 1 - (fraction of src) over w words; dst may be src. */
LUMVAL_API void morvel_array_2s_complement(const uint64_t *src, uint64_t *dst, int64_t w);
/* a = a << 1 over w words. */
LUMVAL_API void morvel_sll_onebit(uint64_t *a, int64_t w);

/* Term counts K (terms 0 .. K are summed) of the series at m words for an
 * argument of unbiased exponent e <= -1 (an exponent above -1 counts as -1).
 * The _calc forms apply the counting rule at any m (e <= -1 required). */
LUMVAL_API int64_t morvel_taylor_tranc_sin(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_cos(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_exp(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_log(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_atan(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_sin_calc(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_cos_calc(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_exp_calc(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_log_calc(int64_t m, int64_t e);
LUMVAL_API int64_t morvel_taylor_tranc_atan_calc(int64_t m, int64_t e);

/* Reciprocal table: 500 rows of w words, row i = 1/(2i+1) as a fixed-point
 * array (row 499 unused). An all-zero table is valid and fills on use; a
 * table serves one w only and must not be used by two calls at once. */
LUMVAL_API void morvel_init_reciprocal_table(uint64_t *table, int64_t w);
/* p = p + 1/(2k-1) (sign 1) or p = 1/(2k-1) - p (any other sign), over w
 * words, filling the table's row k-1 when it is empty; k >= 1, 1 <= w <= 1024
 * (otherwise nothing is done). */
LUMVAL_API void morvel_invadd(uint64_t *p, int64_t k, uint64_t *table, int64_t sign, int64_t w);

/* Argument reduction of a finite x >= 0 of precision n (n <= 1023): mode 2
 * x = k ln 2 + y, 0 <= y < ln 2; mode 3 x = J pi/2 + y, |y| <= pi/4. dst
 * (n+1 words, may be x) receives y; *k = floor(x/P) with P = ln 2 (mode 2) or
 * pi/4 (mode 3); returns k mod 4 (mode 2) or J mod 4 (mode 3). Beyond
 * x = 2^(64(1024-n)) the reduced value loses correct words. */
LUMVAL_API int64_t morvel_add_reduction(const uint64_t *x, int64_t mode, uint64_t *dst, int64_t n, int64_t *k);
/* dst = trunc(x) (dst may be x); *out = the low 64 bits of the integer part
 * (not written when the binary point ends on a word boundary inside the
 * mantissa); returns its low 16 bits (there: the low 3 bits of the last
 * integer word). */
LUMVAL_API int64_t morvel_modf(const uint64_t *x, uint64_t *dst, uint64_t *out, int64_t n);

/* e^x. |x| >= 2^60 gives +infinity (x > 0) or +0 (x < 0). */
LUMVAL_API uint64_t morvel_float_exp(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
/* dst (m+1 words) = e^x for 0 <= x < ln 2 of m mantissa words, m <= 1023. */
LUMVAL_API void morvel_array_exp(const uint64_t *x, uint64_t *dst, int64_t m);

/* sin x, cos x. sin(+-0) writes only r's exponent word. An infinite x, or
 * |x| >= 2^65536, gives +0 (all words) with guard 0 for both. */
LUMVAL_API uint64_t morvel_float_sin(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
LUMVAL_API uint64_t morvel_float_cos(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
/* dst (m+1 words, not overlapping y) = sin y, cos y for |y| <= pi/4 of m
 * mantissa words, m <= 1023. */
LUMVAL_API void morvel_array_sin(const uint64_t *y, uint64_t *dst, int64_t m);
LUMVAL_API void morvel_array_cos(const uint64_t *y, uint64_t *dst, int64_t m);

/* Square root by Newton's iteration (no stack buffers). sqrt(+0) writes only
 * r's exponent word; sqrt(+infinity) = +infinity. Ends the process for a
 * set sign bit (see above). */
LUMVAL_API uint64_t morvel_float_sqrt(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);

/* ip = trunc(x), fp = x - ip (fp may be x; ip overlaps neither). */
LUMVAL_API void morvel_float_modf(const uint64_t *x, uint64_t *ip, uint64_t *fp, int64_t n);
/* r = ceil(x), floor(x); r must not overlap x. */
LUMVAL_API void morvel_float_ceil(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
LUMVAL_API void morvel_float_floor(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
/* r = x - y trunc(x/y), each step truncated at n words; returns the guard
 * word of the final subtraction. r must not overlap x or y. Ends the process
 * for y = +-0 (see above). */
LUMVAL_API uint64_t morvel_float_fmod(uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *work);

/* ---- logarithm, powers, arctangent, arcsine, random numbers ------------
 * As above: computed at n+1 mantissa words on arrays of n+2 words, truncated
 * to n, the word below returned as the guard word; 1 <= n <= 1022 (outside
 * it nothing is written and 0 returned; pow_long takes any n >= 1). log, pow
 * and atan take the
 * caller's reciprocal table of 500 rows of n+2 words (500(n+2) words, all
 * zero the first time; it fills itself and serves later calls of the same n
 * only). Windows flavour: n and e are read as 32-bit values and the guard
 * word comes back as its high 32 bits. */

/* r = ln x. work: 3n+6 words. r may be x. Ends the process for x <= 0 (either
 * zero, any negative number): "log : domain error\n". ln(+inf) = +inf, guard 0.
 * Stack: 16 KiB beside one product or division of n+2 words (70 KiB in all
 * at n = 1022). */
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
 * y > 0 (all words) and +inf for y <= 0 (the exponent word only), guard 0;
 * x^+-0 = 1 for every other x. Returns the exponential's guard word. Stack:
 * the logarithm's, then the exponential's.
 * Ends the process for x < 0 and a y that is not an integer:
 * "pow : domain error, base is negative.\n". */
LUMVAL_API uint64_t morvel_float_pow(uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *work,
                                     uint64_t *table);
/* r = x^e by binary powering at n+1 words (e < 0: the reciprocal first).
 * work: 2n+4 words. r may be x. Every e is accepted, INT64_MIN included (|e|
 * is taken as unsigned). Stack: one product or division of n+1 words.
 * Ends the process for a zero base with e <= 0: "pow : domain error\n". */
LUMVAL_API uint64_t morvel_float_pow_long(uint64_t *r, const uint64_t *x, int64_t e, int64_t n, uint64_t *work);

/* r = atan x. work: 2n+4 words; table as for the logarithm. r may be x.
 * atan(+-inf) = +-pi/2. Stack: as the logarithm's. */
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
 * a square root. work: 5n+10 words. r may be x. Stack: one product or
 * division of n+1 words. Slow by design at large n: each term of the series
 * is a product, up to about 154 terms a word next to |x| = sqrt(3)/2 (7 s at
 * n = 1022 for x = 0.5, 42 s at the threshold). Ends the process for |x| > 1
 * (infinities included):
 * "asin : domain error.\n". */
LUMVAL_API uint64_t morvel_float_asin(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);

/* r = a pseudo-random number in [1, 2): three draws of the C library's rand()
 * per mantissa word (words in order; seed with srand for reproducible runs).
 * Not thread-safe beyond what rand() is. */
LUMVAL_API void morvel_float_rand(uint64_t *r, int64_t n);

/* ---- Fortran interface ------------------------------------------------------
 * Fortran programs reach the number arithmetic, comparison, integer
 * conversions and roundings, the fixed-point array kernels, etolv, ctolv,
 * dtolv, lvtod, the elementary functions (sqrt, exp, log, sin, cos, atan,
 * asin, pow, pow_long, modf, ceil, floor, fmod, init_reciprocal_table) and
 * the formatter below through entries named after them: stem_f77 takes each
 * number, array, work array and reciprocal table as the address of its words,
 * stem_f90 as the address of a cell (a 64-bit word holding that address);
 * both take every scalar by reference and return the routine's result.
 * Exported with one and with two trailing underscores (morvel_float_add_f77_,
 * morvel_float_add_f77__, ...). The entries are not declared here: C callers
 * use the routines above.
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
