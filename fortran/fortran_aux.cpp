// The Fortran intrinsics of the number type (ABS, SIGN, EXPONENT, FRACTION,
// NEAREST, SET_EXPONENT) and the NUL-to-blank step of the texts written for
// Fortran. The intrinsics follow Fortran's model of a real number,
// x = f * 2^e with 1/2 <= |f| < 1: the model exponent is the unbiased binary
// exponent plus one, so the exponent field of f * 2^e is e + kModelBias.
//
// Each intrinsic reads the words of its operands that it needs before it
// writes the result, so the result may share storage with any operand.
#include <cstring>

#include "fortran/fortran.h"
#include "kernels/words/primitives.h"
#include "kernels/words/scalar.h"

namespace lumval::fortran {
namespace {

constexpr u64 kModelBias = kBias - 1;  // 0x3FFFFFFFFFFFFFFE

// r[1..n] = x[1..n].
void copy_mantissa(u64 *r, const u64 *x, i64 n) {
  if (r != x && n > 0) std::memmove(r + 1, x + 1, static_cast<std::size_t>(n) * sizeof(u64));
}

}  // namespace

void float_fabs(u64 *r, const u64 *x, i64 n) {
  r[0] = x[0] & ~kSign;
  copy_mantissa(r, x, n);
}

void float_sign(u64 *r, const u64 *a, const u64 *b, i64 n) {
  const u64 sign = sign_of(b[0]);
  r[0] = (a[0] & ~kSign) | sign;
  copy_mantissa(r, a, n);
}

void float_exponent(i64 *e, const u64 *x) { *e = static_cast<i64>(exp_field(x[0]) - kModelBias); }

void float_fraction(u64 *r, const u64 *x, i64 n) {
  r[0] = sign_of(x[0]) | kModelBias;
  copy_mantissa(r, x, n);
}

// One unit in the last place away from zero or toward it: the n+1 words of x,
// read as one unsigned integer with the exponent word on top, plus or minus
// one. A carry out of word 1 raises the exponent field (the largest finite
// magnitude becomes the infinity), a borrow lowers it (the smallest magnitude
// becomes a zero whose mantissa words are all ones). An infinity stays, with
// zero mantissa words; a zero becomes the smallest magnitude with the sign
// of s. Only the sign bit of s is read.
void float_nearest(u64 *r, const u64 *x, const u64 *s, i64 n) {
  if (n < 0) return;
  const u64 x0 = x[0];
  const u64 s_sign = sign_of(s[0]);
  if (is_inf(x0) || is_zero(x0)) {
    r[0] = is_inf(x0) ? x0 : (s_sign | 1);
    words::fill(r + 1, n, 0);
    return;
  }
  if (sign_of(x0) == s_sign) {
    words::Ref::add_1(r, x, n + 1, 1);
  } else {
    words::Ref::sub_1(r, x, n + 1, 1);
  }
}

void float_set_exponent(u64 *r, const u64 *x, i64 i, i64 n) {
  r[0] = (static_cast<u64>(i) + kModelBias) | sign_of(x[0]);
  copy_mantissa(r, x, n);
}

}  // namespace lumval::fortran

extern "C" void morvel_trim_c_null(char *text) { text[std::strlen(text)] = ' '; }
