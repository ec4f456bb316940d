// Word-array loops behind the fixed-point array primitives, shared with the
// number kernels. Arrays are stored most significant word first; counts are
// word counts (at least 1). Internal to the library.
#pragma once

#include "cpu.h"
#include "word.h"

namespace lumval::detail {

// c = a + b, c = a - b over n words; the carry (borrow) out of word 0.
u64 add_words(u64 *c, const u64 *a, const u64 *b, u64 n);
u64 sub_words(u64 *c, const u64 *a, const u64 *b, u64 n);

// c = a * m over n words; the word carried out of word 0. The BMI2 form needs
// mulx; both give the same words, and mul_word takes the one the CPU allows.
u64 mul_word_portable(u64 *c, const u64 *a, u64 m, u64 n);
u64 mul_word_bmi2(u64 *c, const u64 *a, u64 m, u64 n);
inline u64 mul_word(u64 *c, const u64 *a, u64 m, u64 n) {
  return use_bmi2_adx() ? mul_word_bmi2(c, a, m, n) : mul_word_portable(c, a, m, n);
}

}  // namespace lumval::detail
