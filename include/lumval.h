/*
 * lumval: extended-precision binary floating point.
 *
 * A number of precision n is n+1 unsigned 64-bit words:
 *   word 0      sign (bit 63) and exponent biased by 0x3FFFFFFFFFFFFFFF
 *   words 1..n  fraction below an implicit leading one, word 1 most significant
 * Exponent field 0 is a (signed) zero, 0x7FFFFFFFFFFFFFFF an infinity.
 * A fixed-point array of w words is an unsigned integer word (word 0) and
 * w-1 binary fraction words, most significant first.
 *
 * The arithmetic kernels store their result truncated toward zero and return
 * a guard word describing what was cut off; the morvel_float_round_* functions
 * turn a truncated result and its guard word into a rounded one.
 *
 * Every routine takes its destination first (conversions from text and from
 * doubles take their source first), then operands, then the precision, then
 * work arrays and tables.
 *
 * Rules common to the routines below; each section says where a routine
 * departs from them.
 *
 * Precision. n counts the mantissa words of every number of a call (the
 *   words of every array, for the fixed-point routines). The smallest
 *   precision is n = 1, where every routine gives its ordinary result (the
 *   products and quotients included). Below it (n = 0, negative n, INT64_MIN)
 *   a routine reads and writes nothing and returns 0, except where its
 *   section says otherwise: the comparison reads the exponent words alone,
 *   the conversions into numbers write the exponent word alone at n = 0, the
 *   expression reader evaluates at that precision. The arithmetic core has
 *   no largest precision but the caller's stack; the conversions, the decimal
 *   output and the series functions compute at most 1022 words, and each
 *   section says what a larger n gives.
 *
 * Storage. A routine reads and writes no word beyond those its section names
 *   (n+1 for a number, the stated counts for arrays, work arrays and
 *   tables). "r may be x" means the two may be
 *   the same storage; otherwise arguments must not overlap. Work arrays and
 *   reciprocal tables never share storage with a number of the call.
 *
 * Stack. All scratch lives on the caller's stack; nothing is allocated on
 *   the heap, nothing is kept between calls. The stack a call takes, in
 *   bytes, is at most the figure its section names (the lumval_stack_*
 *   functions below: upper bounds, checked against measured use by the
 *   tests); a routine with no figure takes less than LUMVAL_STACK_SMALL.
 *
 * Threads. Every routine works only on its arguments and its own stack and
 *   may run in any number of threads at once, except: a reciprocal table
 *   that fills on use is written while it is used (one call at a time per
 *   table; one filled in advance is only read and may be shared),
 *   morvel_float_rand shares the C library's rand() state, and
 *   morvel_version rewrites one static buffer.
 *
 * Ending the process. These inputs write one fixed message on standard error
 *   and end the process with exit status 1 (what the result holds by then is
 *   said below the list):
 *     morvel_float_ctolv   an unknown name (also at n < 0):
 *                          "Unkown constant: #<name>\n"
 *     morvel_float_htolv   a character other than a hexadecimal digit or ':'
 *                          in a field that is read: "Unexpected character: <c>\n"
 *     morvel_float_etolv   an unclosed "(": "Too many ('s.\n"; a "(" nested
 *                          201 deep: "Too many nested ('s.\n"; an unknown
 *                          #name as morvel_float_ctolv
 *     morvel_float_sqrt    x with its sign bit set (x < 0, -0, -infinity):
 *                          x's exponent word as "%016llx\n" on standard
 *                          output first, then "sqrt : domain error\n"
 *     morvel_float_log     x <= 0 (either zero, -infinity): "log : domain error\n"
 *     morvel_float_pow     x < 0 and y not an integer:
 *                          "pow : domain error, base is negative.\n"
 *     morvel_float_pow_long  x = +0 or -0 and e <= 0: "pow : domain error\n"
 *     morvel_float_asin    |x| > 1 (infinities included): "asin : domain error.\n"
 *     morvel_float_fmod    y = +0 or -0: "fmod: domain error\n"
 *   The functions test their precision first: outside their range of n they
 *   return without reading x.
 *   What the result holds when the process ends: morvel_float_ctolv and the
 *   functions have written nothing to it (the functions may have cleared
 *   their work array). morvel_float_htolv has written the words of the
 *   fields before the bad one and no other ("3fffffffffffffff:12:)" at
 *   n = 2 writes words 0 and 1). morvel_float_etolv has evaluated the text
 *   before the fault into dest as far as it went: the operand read into dest
 *   and every operation whose right operand was complete ("1+(2" leaves 1,
 *   "2*3+#x" leaves 6; "#x" and "(" leave dest as it was), and a minus sign
 *   on dest's operand when the fault is the token after the sign or after
 *   its operand ("-#x" negates dest's previous value, "-2#x" leaves -2), not
 *   when it lies inside the parentheses after the sign ("-(2#x" leaves 2).
 *   Nothing else reports anything: overflow gives an infinity, underflow a
 *   zero, x/0 an infinity; a NaN given to morvel_float_dtolv prints
 *   "Warning: Can't convert NaN to a lumval number.\n" on standard error and
 *   the process goes on.
 *
 * Windows flavour: outside the arithmetic core (conversions, functions,
 * Fortran entries) n and integer arguments are read as 32-bit values.
 */
#ifndef LUMVAL_H
#define LUMVAL_H

#include <stdint.h>

/* LUMVAL_STATIC_ONLY: defined by code linked with the static library
 * (lumval::lumval_static and pkg-config --static define it), so that on
 * Windows the routines are not imported from lumval.dll. */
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

/* ---- stack ------------------------------------------------------------------
 * Bytes of stack one call takes at most, as functions of its precision n
 * (the caller's thread must hold them beyond its own frames). A product or
 * quotient below n = 1 takes LUMVAL_STACK_SMALL; a figure for n of 2^57
 * words or more is UINT64_MAX (no stack holds it).
 *
 *   lumval_stack_product(n)     morvel_float_mul, _mul_h, _mul_k and
 *                               morvel_array_mul, _mul_h, _mul_k, at n words,
 *                               in every flavour: up to 719 words the n+2
 *                               words of the high-half product and pieces of
 *                               at most 40 KiB, above the Karatsuba workspace
 *                               of 7m words (m = n rounded up to even) and
 *                               its frames
 *   lumval_stack_quotient(n)    morvel_float_div: 2n+5 words, 24 KiB for
 *                               the blocks of quotient words (taken from 256
 *                               words on; counted at every n) and its frame
 *   lumval_stack_arithmetic(n)  the larger of the two
 *   lumval_stack_decimal(n)     morvel_float_atolv and morvel_convert_pow:
 *                               arrays of 1024 words, a 64 KiB digit buffer
 *                               and the products of n+2 words of their series
 *                               (n above 1022 counts as 1022)
 *   lumval_stack_expression(n, depth)  morvel_float_etolv with parentheses
 *                               nested depth deep: two waiting operands per
 *                               level, and one conversion or operation
 *   LUMVAL_STACK_FORMAT         morvel_scientific_format, morvel_fixed_format
 *   LUMVAL_STACK_SERIES         morvel_float_exp, _sin, _cos, _log, _pow,
 *                               _atan, _asin and the series routines under
 *                               them, at every n (their arrays and the
 *                               reduction's numbers are fixed at 1024 words)
 *   LUMVAL_STACK_FORTRAN_FORMAT morvel_float_fortran_format
 * morvel_float_sqrt takes lumval_stack_product(n+1), morvel_float_pow_long
 * lumval_stack_arithmetic(n+1), morvel_float_fmod lumval_stack_arithmetic(n).
 */
#define LUMVAL_STACK_SMALL ((uint64_t)1024)
#define LUMVAL_STACK_FORMAT ((uint64_t)66 * 1024)
#define LUMVAL_STACK_SERIES ((uint64_t)80 * 1024)
#define LUMVAL_STACK_FORTRAN_FORMAT ((uint64_t)176 * 1024)

/* Precisions from which no stack figure is finite. */
#define LUMVAL_STACK_HUGE_WORDS ((int64_t)1 << 57)

static inline uint64_t lumval_stack_product(int64_t n) {
  uint64_t w;
  if (n < 1) return LUMVAL_STACK_SMALL;
  if (n >= LUMVAL_STACK_HUGE_WORDS) return UINT64_MAX;
  w = (uint64_t)n;
  if (w <= 719) return 8 * (w + 3) + 48 * 1024;
  return 56 * (w + (w & 1)) + 4 * 1024;
}

static inline uint64_t lumval_stack_quotient(int64_t n) {
  if (n < 1) return LUMVAL_STACK_SMALL;
  if (n >= LUMVAL_STACK_HUGE_WORDS) return UINT64_MAX;
  return 8 * (2 * (uint64_t)n + 5) + 1024 + 24 * 1024;
}

static inline uint64_t lumval_stack_arithmetic(int64_t n) {
  const uint64_t p = lumval_stack_product(n), q = lumval_stack_quotient(n);
  return p > q ? p : q;
}

static inline uint64_t lumval_stack_decimal(int64_t n) {
  if (n > 1022) n = 1022;
  return 112 * 1024 + lumval_stack_product((n < 1 ? 0 : n) + 2);
}

static inline uint64_t lumval_stack_expression(int64_t n, int64_t depth) {
  const int64_t p = n < 1 ? 1 : n > 1022 ? 1022 : n;
  /* a waiting operand: a frame and a number of at most 2(n+1) words */
  const uint64_t operand = 256 + 8 * (uint64_t)(2 * p + 2 < 1024 ? 2 * p + 2 : 1024);
  const uint64_t d = lumval_stack_decimal(p), a = lumval_stack_arithmetic(p);
  if (depth < 0) depth = 0;
  if (depth > 200) depth = 200;
  return (uint64_t)(depth + 1) * (512 + 2 * operand) + (d > a ? d : a);
}

/* ---- rounding -----------------------------------------------------------------
 * c rounded in place from its guard word g: to nearest (ties to even), toward
 * +infinity, toward -infinity, toward zero (c unchanged). The reserved guard
 * 0xFFFFFFFFFFFFFFFF adds two units in the directed roundings. n >= 1, any
 * size. */
LUMVAL_API void morvel_float_round_near(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_plus(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_minus(uint64_t *c, uint64_t g, int64_t n);
LUMVAL_API void morvel_float_round_chop(uint64_t *c, uint64_t g, int64_t n);

/* ---- arithmetic on numbers (result truncated, guard word returned) -------------
 * n >= 1, any size. c may be a, b or both. A zero or infinity result may
 * leave c's mantissa words as they were (they carry no meaning). */
/* c = a + b, c = a - b; the guard word is exact (all ones never returned). */
LUMVAL_API uint64_t morvel_float_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
/* c = a * b: through morvel_float_mul_h up to 719 words, morvel_float_mul_k
 * above (the Windows flavour always through morvel_float_mul_h). The
 * high-half product returns an upper bound of the cut-off part as its guard
 * word, the Karatsuba product an exact one. Stack: lumval_stack_product(n). */
LUMVAL_API uint64_t morvel_float_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_float_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
/* c = a / b; the guard word is an upper-bound estimate; x/0 is an infinity
 * (0/0 included). Stack: lumval_stack_quotient(n). */
LUMVAL_API uint64_t morvel_float_div(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
/* c = a * k, c = a / k for a signed 64-bit k; exact guard word. a/0 is the
 * infinity of a's sign, 0/0 a zero. */
LUMVAL_API uint64_t morvel_float_imul(uint64_t *c, const uint64_t *a, int64_t k, int64_t n);
LUMVAL_API uint64_t morvel_float_idiv(uint64_t *c, const uint64_t *a, int64_t k, int64_t n);

/* ---- comparison and integers ----------------------------------------------------
 * n >= 1, any size. */
/* 1 when a < b (with -0 < +0), else 0. Below n = 1 the exponent words alone
 * are compared. */
LUMVAL_API int64_t morvel_float_lt(const uint64_t *a, const uint64_t *b, int64_t n);
/* c = v exactly, all n+1 words written; at n = 0 the exponent word alone (v's
 * power of two). The Windows flavour's morvel_float_ltolv reads the low 32
 * bits of v. */
LUMVAL_API void morvel_float_ltolv(uint64_t *c, int64_t v, int64_t n);
LUMVAL_API void morvel_float_ulong(uint64_t *c, uint64_t v, int64_t n);

/* ---- fixed-point arrays ------------------------------------------------------------
 * n is the word count of every array of the call: n >= 1, any size. The
 * destination may be any operand (each word is read before the word at the
 * same index is written). c = a + b and c = a - b modulo 2^(64n), returning
 * the carry or borrow out of word 0; c = a * m modulo 2^(64n), returning the
 * word carried out of word 0. */
LUMVAL_API uint64_t morvel_array_add(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_sub(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_imul(uint64_t *c, const uint64_t *a, uint64_t m, int64_t n);
/* q = a / d rounded to nearest (ties to even) on the last word; returns the
 * remainder of the truncated division. Words 0 .. *first_nonzero - 1 of a
 * are taken as zero and not read; *first_nonzero moves on by one when the
 * quotient's word there is zero (a negative counter is taken as 0; the
 * Windows flavour finds the first nonzero word itself). d = 0 gives all ones
 * from the counter on and remainder 0. Below n = 1 the counter is not
 * touched either. */
LUMVAL_API uint64_t morvel_array_idiv(uint64_t *q, const uint64_t *a, uint64_t d, int64_t n, int64_t *first_nonzero);
/* c = a * b at n words, returning the word carried above the integer word:
 * through morvel_array_mul_h up to 719 words, morvel_array_mul_k above (the
 * Windows flavour always through morvel_array_mul_h). morvel_array_mul_h
 * rounds up when its estimate of the word below reaches one half;
 * morvel_array_mul_k rounds the exact product to nearest, ties to even. A
 * rounding carry out of the integer word is dropped. Stack:
 * lumval_stack_product(n). */
LUMVAL_API uint64_t morvel_array_mul(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_mul_h(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);
LUMVAL_API uint64_t morvel_array_mul_k(uint64_t *c, const uint64_t *a, const uint64_t *b, int64_t n);

/* ---- conversions ---------------------------------------------------------------------
 * Into a number dest of n+1 words: n >= 1, any size (each says how words
 * beyond its working precision are filled); at n = 0 the exponent word alone
 * (the value cut or rounded to its power of two), below 0 nothing. */
/* Decimal literal, rounded on one bit. Precisions above 1022 are computed at
 * 1022 and continued with zero words (all ones for the overflow result).
 * Never ends the process. Stack: lumval_stack_decimal(n). */
LUMVAL_API void morvel_float_atolv(const char *text, uint64_t *dest, int64_t n);
/* Named constant (pi, e, ln2, ln10, atan_h, atan_q, g, ...), truncated; words
 * beyond the table's 1024 are zero. The name is tested first: an unknown one
 * ends the process (see the top), at any n. */
LUMVAL_API void morvel_float_ctolv(const char *name, uint64_t *dest, int64_t n);
/* Hexadecimal words separated by ':'; missing words are zero, fields after
 * word n are not read. A bad character ends the process (see the top). */
LUMVAL_API void morvel_float_htolv(const char *text, uint64_t *dest, int64_t n);
/* Double into a number, exactly; an infinity gets all-ones mantissa words. A
 * NaN writes nothing and prints a warning (see the top). */
LUMVAL_API void morvel_float_dtolv(double value, uint64_t *dest, int64_t n);
/* Number to a double from its exponent word and mantissa word 1 (x needs at
 * least one mantissa word). */
LUMVAL_API double morvel_float_lvtod(const uint64_t *x);
/* Expression of literals, #constants, @hexadecimal words, + - * / and
 * parentheses, evaluated at precision n with truncating operations. Returns
 * the token that ended the evaluation: 10 end of text, 40 '(', 41 ')', 118 a
 * value. A precision above 1022 evaluates nothing and returns 10; below 1
 * the text is evaluated at that precision, through conversions and
 * operations that write at most dest's word 0. Ends the process for an
 * unclosed or too deeply nested "(" and an unknown #name (see the top).
 * Stack: lumval_stack_expression(n, depth of parentheses). */
LUMVAL_API int64_t morvel_float_etolv(const char *text, uint64_t *dest, int64_t n);

/* ---- decimal output ---------------------------------------------------------------- */
/* |x| ~ digits * 10^exponent; digits has n+2 words, leading decimal digit in
 * word 0 (a zero or infinite x gives a well-formed but meaningless result).
 * 1 <= n <= 1022; outside it nothing is written.
 * digits must not overlap x. Stack: lumval_stack_decimal(n). */
LUMVAL_API void morvel_convert_pow(const uint64_t *x, int64_t *exponent, uint64_t *digits, int64_t n);
/* control: bits 0-15 digit-array length, 16-31 decimal places p, 56 'E', 59 trim, 63 '-'.
 * The digit array is consumed: its words 0 .. length-1 are read and
 * overwritten (word 0 is read also at length 0, whose digits are zeros). The
 * text must not overlap the digits; for p places and the decimal exponent
 * E10 (exponent) it takes, with its NUL, at most
 *   scientific  p + 25 bytes: sign, digit, point, p places, letter, exponent
 *               sign, up to 19 exponent digits
 *   fixed       p + 4 bytes for E10 < 0: sign, "0.", p places;
 *               p + E10 + 5 for E10 >= 0: sign, E10 + 1 integer digits and
 *               one more from a carry, point, p places; a text for which
 *               p + E10 + 2 exceeds 65536 is cut, unrounded, to at most
 *               65536 bytes
 * so never more than 65560 bytes (scientific) and 65539 (fixed). Stack:
 * LUMVAL_STACK_FORMAT. */
LUMVAL_API void morvel_scientific_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text);
LUMVAL_API void morvel_fixed_format(uint64_t control, uint64_t *digits, int64_t exponent, char *text);

/* ---- elementary functions ------------------------------------------------------------
 * Nothing here rounds. A series function (exp, log, pow, sin, cos, atan,
 * asin) computes at n+1 mantissa words on fixed-point arrays of n+2 words,
 * truncates to n words and returns the dropped word n+1 as its guard word
 * (exp of a negative argument, and pow through it: the guard word of the
 * final division). The Windows flavour returns the high 32 bits of the guard
 * word of sqrt, exp (argument > 0), log, sin, cos, atan, asin, pow_long and
 * pow.
 *
 * Precision: 1 <= n <= 1022 for the series functions, outside it nothing is
 * written and 0 returned; sqrt, modf, ceil, floor, fmod, pow_long and rand
 * take any n >= 1. Stack: LUMVAL_STACK_SERIES for the series functions and
 * the routines under them; sqrt, pow_long and fmod as stated at the top.
 *
 * Work arrays (caller's, never sharing storage with a number of the call):
 * exp, sin, cos, atan and pow_long 2n+4 words, log and pow 3n+6, asin 5n+10,
 * sqrt 4n+8, ceil, floor and fmod n+1. log, pow and atan take a reciprocal
 * table of 500 rows of n+2 words (500(n+2) words, all zero the first time;
 * it fills itself and serves later calls of the same n only).
 *
 * r may be x for exp, sin, cos, log, atan, asin, sqrt, pow_long and pow (but
 * for a negative base); never y (pow, fmod); not x for ceil, floor, fmod.
 */

/* Fixed-point helpers of the series, w >= 1 words (below, nothing).
 * dst = |x| as a fixed-point array of w words, truncated, e the unbiased
 * exponent of x (reads x words 1 .. w-1; for e >= 0 the integer word is taken
 * modulo 2^64); dst must not overlap x. */
LUMVAL_API void morvel_lumval_to_array(const uint64_t *x, int64_t e, uint64_t *dst, int64_t w);
/* In place: a fixed-point array of n+1 words becomes the number nearest
 * below it (integer word 0: the fraction normalised, or +0). n = 0 turns the
 * integer word alone into an exponent word; below 0, nothing. */
LUMVAL_API void morvel_array_to_lumval(uint64_t *a, int64_t n);
/* dst = 1 - (fraction of src) over w words; dst may be src. */
LUMVAL_API void morvel_array_2s_complement(const uint64_t *src, uint64_t *dst, int64_t w);
/* a = a << 1 over w words. */
LUMVAL_API void morvel_sll_onebit(uint64_t *a, int64_t w);

/* Term counts K (terms 0 .. K are summed) of the series at m words for an
 * argument of unbiased exponent e <= -1 (an exponent above -1 counts as -1,
 * m and e are taken within +-2^52). The _calc forms apply the counting rule
 * at any m; the lookups answer from tables for 1 <= m <= 159 and by the rule
 * elsewhere (0 for m <= -1). They read no memory; the rule's cost grows with
 * m. */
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
 * array (row 499 unused); w >= 1 (below, nothing). An all-zero table is
 * valid and fills on use; a table serves one w only. A table that fills on
 * use is written and must not be used by two calls at once; one filled here
 * in advance is only read by the calls of its w (w >= 2), and any number of
 * threads may share it. */
LUMVAL_API void morvel_init_reciprocal_table(uint64_t *table, int64_t w);
/* p = p + 1/(2k-1) (sign 1) or p = 1/(2k-1) - p (any other sign), over w
 * words, filling the table's row k-1 when it is empty (at w = 1 always); k >= 1,
 * 1 <= w <= 1024 (otherwise nothing is done). */
LUMVAL_API void morvel_invadd(uint64_t *p, int64_t k, uint64_t *table, int64_t sign, int64_t w);

/* Argument reduction of a finite x >= 0 of precision n, 1 <= n <= 1024
 * (otherwise nothing is written, *k neither): mode 2 x = k ln 2 + y,
 * 0 <= y < ln 2; mode 3 x = J pi/2 + y, |y| <= pi/4. dst (n+1 words, may be
 * x) receives y; *k = floor(x/P) with P = ln 2 (mode 2) or pi/4 (mode 3);
 * returns k mod 4 (mode 2) or J mod 4 (mode 3). From x = 2^30 on, *k holds
 * the low 64 bits of floor(x/P), and is not written when floor(x/P) lies in
 * [2^(64i), 2^(64i+1)) for an i >= 1. Any other mode reduces by P = pi/4 as
 * mode 3 does below 1; from 1 on it does not round the multiple j =
 * floor(x/P) to even: y = x - j pi/4 in [0, pi/4), returns j mod 4. For
 * 2^E <= x < 2^(E+1), E >= 0, y carries an absolute error of at most
 * 2^(E+3-64W) beside its truncation to n words, W = min(1023, max(2n+1,
 * n+ceil((E+1)/64))) the words of P used (1023 are stored). */
LUMVAL_API int64_t morvel_add_reduction(const uint64_t *x, int64_t mode, uint64_t *dst, int64_t n, int64_t *k);
/* dst = trunc(x) (dst may be x), n >= 1, any size; *out = the low 64 bits of
 * the integer part (not written when the binary point ends on a word
 * boundary inside the mantissa); returns its low 16 bits (there: the low 3
 * bits of the last integer word). */
LUMVAL_API int64_t morvel_modf(const uint64_t *x, uint64_t *dst, uint64_t *out, int64_t n);

/* The series kernels on numbers of m mantissa words, 1 <= m <= 1023
 * (otherwise nothing is written); dst has m+1 words.
 * dst = e^x for 0 <= x < ln 2; dst may be x. */
LUMVAL_API void morvel_array_exp(const uint64_t *x, uint64_t *dst, int64_t m);
/* dst = sin y, cos y for |y| <= pi/4; dst must not overlap y. */
LUMVAL_API void morvel_array_sin(const uint64_t *y, uint64_t *dst, int64_t m);
LUMVAL_API void morvel_array_cos(const uint64_t *y, uint64_t *dst, int64_t m);

/* e^x. |x| >= 2^60 gives +infinity (x > 0) or +0 (x < 0). */
LUMVAL_API uint64_t morvel_float_exp(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
/* sin x, cos x. sin(+-0) writes only r's exponent word. An infinite x, or
 * |x| >= 2^65536, gives +0 (all words) with guard 0 for both.
 * The reduction by pi/2 leaves an absolute error of at most 2^(E+3-64W) for
 * 2^E <= |x| < 2^(E+1), W = min(1023, max(2n+3, n+1+ceil((E+1)/64))), beside
 * the result's few units of its internal last word: a result s keeps about
 * log2|s| + 64W - E - 3 correct bits. Near a multiple of pi/2, within a unit
 * of x's last word, that is every returned bit up to n = 511 and about
 * 65469 - 64n bits above. From about |x| = 2^65470 on the error reaches the
 * size of the result: nothing in it is meaningful. */
LUMVAL_API uint64_t morvel_float_sin(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
LUMVAL_API uint64_t morvel_float_cos(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);

/* Square root by Newton's iteration on arrays of n+1 words. sqrt(+0) writes
 * only r's exponent word; sqrt(+infinity) = +infinity. Ends the process for a
 * set sign bit (see the top). Stack: lumval_stack_product(n+1). */
LUMVAL_API uint64_t morvel_float_sqrt(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);

/* ip = trunc(x), fp = x - ip (fp may be x; ip overlaps neither). */
LUMVAL_API void morvel_float_modf(const uint64_t *x, uint64_t *ip, uint64_t *fp, int64_t n);
/* r = ceil(x), floor(x); r must not overlap x. */
LUMVAL_API void morvel_float_ceil(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
LUMVAL_API void morvel_float_floor(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work);
/* r = x - y trunc(x/y), each step truncated at n words; returns the guard
 * word of the final subtraction. r must not overlap x or y. Ends the process
 * for y = +-0 (see the top). Stack: lumval_stack_arithmetic(n). */
LUMVAL_API uint64_t morvel_float_fmod(uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *work);

/* r = ln x; ln(+inf) = +inf, guard 0. Ends the process for x <= 0 (see the
 * top). */
LUMVAL_API uint64_t morvel_float_log(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work, uint64_t *table);
/* dst (m+1 words) = E ln 2 as a number with m mantissa words, E the unbiased
 * exponent of the exponent word `word` (sign ignored); E = 0 writes dst[0] = 0
 * only. 1 <= m <= 1023. */
LUMVAL_API void morvel_load_ln2(uint64_t word, uint64_t *dst, int64_t m);
/* dst (m+1 words) = 2 atanh(y) = ln((1+y)/(1-y)) for a number y with m
 * mantissa words, 0 < y < 1/3; table rows of m+1 words; 1 <= m <= 1023. dst
 * must not be y. */
LUMVAL_API void morvel_array_log(const uint64_t *y, uint64_t *dst, uint64_t *table, int64_t m);

/* r = x^y = exp(y ln|x|), negative x only for an integer y (its parity gives
 * the sign; an infinite y counts as even). A zero base gives +0 for y > 0
 * (all words) and +inf for y <= 0 (the exponent word only), guard 0;
 * x^+-0 = 1 for every other x. Returns the exponential's guard word. Ends
 * the process for x < 0 and a y that is not an integer (see the top). */
LUMVAL_API uint64_t morvel_float_pow(uint64_t *r, const uint64_t *x, const uint64_t *y, int64_t n, uint64_t *work,
                                     uint64_t *table);
/* r = x^e by binary powering at n+1 words (e < 0: the reciprocal first).
 * Every e is accepted, INT64_MIN included (|e| is taken as unsigned). Ends
 * the process for a zero base with e <= 0 (see the top). Stack:
 * lumval_stack_arithmetic(n+1). */
LUMVAL_API uint64_t morvel_float_pow_long(uint64_t *r, const uint64_t *x, int64_t e, int64_t n, uint64_t *work);

/* r = atan x; atan(+-inf) = +-pi/2. */
LUMVAL_API uint64_t morvel_float_atan(uint64_t *r, const uint64_t *x, int64_t n, uint64_t *work, uint64_t *table);
/* The three steps of morvel_float_atan on numbers with m mantissa words (m+1
 * words each), 1 <= m <= 1023 (otherwise nothing is done; the reduction then
 * returns 0): the reduction of y below 1/8 in place, returning its flag word
 * (1 sign, 2 reciprocal, 4 atan(1/2), 8 and 16 atan(1/4)); the series
 * dst = atan y for 0 <= y < 1/8 (dst must not be y; table rows of m+1
 * words); the recovery of p in place from the flag word. */
LUMVAL_API int64_t morvel_atan_arg_reduction(uint64_t *y, int64_t m);
LUMVAL_API void morvel_atan_horner(const uint64_t *y, uint64_t *dst, uint64_t *table, int64_t m);
LUMVAL_API void morvel_atan_recover(uint64_t *p, int64_t flags, int64_t m);

/* r = asin x by its power series on numbers, |x| > sqrt(3)/2 reflected through
 * a square root of 1 - x^2, formed as 1 - x*x, or as (1 - |x|)(1 + |x|) where
 * 1 - |x| <= 2^-65 (|x|'s first mantissa word all ones, exponent -1), which
 * 1 - x*x would cancel. Slow by design at large n: each term of the series is a
 * product, up to about 154 terms a word next to |x| = sqrt(3)/2 (7 s at
 * n = 1022 for x = 0.5, 42 s at the threshold). Ends the process for |x| > 1
 * (see the top). */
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
 * both take every scalar by reference and return the routine's result, with
 * the routine's limits. Exported with one and with two trailing underscores
 * (morvel_float_add_f77_, morvel_float_add_f77__, ...). The entries are not
 * declared here: C callers use the routines above.
 */

/* x as a Fortran E or F field into out[0 .. len-1], blank-padded, no NUL.
 * instruction: "E12.4", "F8.2", "E", "F.3", ... (w and d default to 6); any
 * other letter gives the hexadecimal word text; an unreadable instruction is
 * reported in out as "Unkown Format Instruction : <instruction>". Zeros print
 * as 0 (with d places), infinities as "Infty" / "-Infty". A text longer than
 * the field starts at byte 0; nothing is written beyond len bytes (len <= 0:
 * nothing at all). Any n: above 1022 the first 1022 mantissa words are
 * formatted; n <= 0 formats the exponent word alone (the hexadecimal text:
 * word 0 at n = 0, nothing below). Stack: LUMVAL_STACK_FORTRAN_FORMAT. */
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
