// The schoolbook product on AVX-512 IFMA. Both operands are cut into 52-bit
// limbs; eight columns of limb products at a time are summed in the 64-bit
// lanes of two vectors, the low and the high 52 bits of each limb product
// apart (vpmadd52luq, vpmadd52huq: a lane takes up to 2^12 such halves, far
// more than a column holds); the column sums are then carried into 52-bit
// limbs and packed back into 64-bit words. The product is exact, so the words
// are those of the row kernel.
//
// The longer operand's limbs are broadcast one at a time; the shorter one is
// read through windows of eight consecutive limbs, each stored once as its own
// aligned vector, so that the inner loop makes one aligned load and two
// multiply-adds per limb of the longer operand and block of eight columns.
// Every vector access is an unaligned one (on aligned storage where the
// compiler aligns the stack), so that no build depends on the stack's
// alignment.
#include <immintrin.h>

#include "kernels/words/primitives.h"

// GCC's AVX-512 intrinsics start some results from a deliberately undefined
// vector, which its flow analysis reports as possibly uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace lumval::words {

namespace {

#define LUMVAL_IFMA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512ifma")))

constexpr u64 kLimbMask = (u64{1} << 52) - 1;

// Limbs of a word count: ceil(64 n / 52).
constexpr i64 limbs(i64 n) { return (64 * n + 51) / 52; }

constexpr i64 kShortLimbs = limbs(kIfmaShortWords);
constexpr i64 kLongLimbs = limbs(kIfmaLongWords);
// columns of limb products, rounded up to whole blocks of eight
constexpr i64 kColumns = (kShortLimbs + kLongLimbs + 7) / 8 * 8;

// Byte b of lane t of a group of eight limbs, e the group's byte offset in
// its first 64-bit word (0 or 4): the byte of a vector of eight words loaded
// most significant word first.
constexpr unsigned char limb_byte(int e, int t, int b) {
  const int at = e + (13 * t) / 2 + b;  // byte of the number, from the group's first word
  return static_cast<unsigned char>((7 - at / 8) * 8 + at % 8);
}

struct LimbBytes {
  alignas(64) unsigned char at[2][64];
};
constexpr LimbBytes make_limb_bytes() {
  LimbBytes t{};
  for (int e = 0; e < 2; ++e) {
    for (int i = 0; i < 64; ++i) t.at[e][i] = limb_byte(4 * e, i / 8, i % 8);
  }
  return t;
}
constexpr LimbBytes kLimbBytes = make_limb_bytes();

// Byte b of the 52 packed bytes of eight limbs, from four pairs of words
// each holding two limbs (104 bits: 8 bytes of the first word, 5 of the
// second).
struct PackBytes {
  alignas(64) unsigned char at[64];
};
constexpr PackBytes make_pack_bytes() {
  PackBytes t{};
  for (int b = 0; b < 52; ++b) {
    const int pair = b / 13, k = b % 13;
    t.at[b] = static_cast<unsigned char>(k < 8 ? 16 * pair + k : 16 * pair + 8 + (k - 8));
  }
  return t;
}
constexpr PackBytes kPackBytes = make_pack_bytes();

// x[0 .. n-1] (most significant word first) as limbs l[0 .. limbs(n)-1], the
// least significant first; the last group of eight is completed with zeros.
LUMVAL_IFMA_TARGET void to_limbs(u64 *l, const u64 *x, i64 n) {
  const __m512i shift = _mm512_set_epi64(4, 0, 4, 0, 4, 0, 4, 0), mask = _mm512_set1_epi64(kLimbMask);
  for (i64 g = 0; 8 * g < limbs(n); ++g) {
    // the eight words from word (13 g) / 2 of the number up, word w at x[n-1-w]:
    // x[base .. base+7], the ones before x[0] masked off (base >= -8)
    const i64 base = n - 8 - (13 * g) / 2;
    const __mmask8 k = base >= 0 ? __mmask8{0xFF} : static_cast<__mmask8>(0xFFu << (-base));
    const __m512i v = _mm512_maskz_loadu_epi64(k, x + base);
    const __m512i t = _mm512_permutexvar_epi8(_mm512_loadu_si512(kLimbBytes.at[g & 1]), v);
    _mm512_storeu_si512(l + 8 * g, _mm512_and_si512(_mm512_srlv_epi64(t, shift), mask));
  }
}

}  // namespace

LUMVAL_IFMA_TARGET void mul_basecase_ifma(u64 *r, const u64 *x, i64 nx, const u64 *y, i64 ny) {
  if (nx < ny) {  // x the longer operand
    std::swap(x, y);
    std::swap(nx, ny);
  }
  const i64 mx = limbs(nx), my = limbs(ny), mz = mx + my;

  // the shorter operand's limbs with seven zero limbs on each side, then each
  // window yw[w + 7] = limbs w .. w + 7 (w = -7 .. my - 1) as a vector; the
  // column sums take the limb storage once the windows are built
  alignas(64) u64 z[kColumns + 8];
  static_assert(kColumns + 8 >= 8 + kShortLimbs + 16, "the short operand's limbs fit the column storage");
  u64 *const yl = z + 8;
  _mm512_storeu_si512(z, _mm512_setzero_si512());
  to_limbs(yl, y, ny);
  _mm512_storeu_si512(yl + (my + 7) / 8 * 8, _mm512_setzero_si512());
  alignas(64) u64 yw[8 * (kShortLimbs + 7)];
  for (i64 w = -7; w < my; ++w) _mm512_storeu_si512(yw + 8 * (w + 7), _mm512_loadu_si512(yl + w));
  alignas(64) u64 xl[kLongLimbs + 8];
  to_limbs(xl, x, nx);

  // columns c .. c+7: limb i of x by the window c - i of y; the high halves
  // land one column up, carried into the next block through `high`
  __m512i high = _mm512_setzero_si512();
  for (i64 c = 0; c < mz; c += 8) {
    const i64 i0 = c - my + 1 > 0 ? c - my + 1 : 0, i1 = c + 7 < mx - 1 ? c + 7 : mx - 1;
    __m512i l0 = _mm512_setzero_si512(), l1 = l0, l2 = l0, l3 = l0, h0 = l0, h1 = l0, h2 = l0, h3 = l0;
    const u64 *win = yw + 8 * (c - i0 + 7);
    i64 i = i0;
#define LUMVAL_IFMA_STEP(lo, hi, d)                                            \
  {                                                                            \
    const __m512i xb = _mm512_set1_epi64(static_cast<long long>(xl[i + (d)])); \
    const __m512i yv = _mm512_loadu_si512(win - 8 * (d));                      \
    lo = _mm512_madd52lo_epu64(lo, xb, yv);                                    \
    hi = _mm512_madd52hi_epu64(hi, xb, yv);                                    \
  }
    for (; i + 3 <= i1; i += 4, win -= 32) {
      LUMVAL_IFMA_STEP(l0, h0, 0)
      LUMVAL_IFMA_STEP(l1, h1, 1)
      LUMVAL_IFMA_STEP(l2, h2, 2)
      LUMVAL_IFMA_STEP(l3, h3, 3)
    }
    for (; i <= i1; ++i, win -= 8) LUMVAL_IFMA_STEP(l0, h0, 0)
#undef LUMVAL_IFMA_STEP
    const __m512i lo = _mm512_add_epi64(_mm512_add_epi64(l0, l1), _mm512_add_epi64(l2, l3));
    const __m512i hi = _mm512_add_epi64(_mm512_add_epi64(h0, h1), _mm512_add_epi64(h2, h3));
    // column c + t: its low halves and the high halves of column c + t - 1
    _mm512_storeu_si512(z + c, _mm512_add_epi64(lo, _mm512_alignr_epi64(hi, high, 7)));
    high = hi;
  }

  // Carries: each sum (below 2^61) keeps its low 52 bits and passes the rest
  // one column up; a column that then reaches 2^52 (an all-ones limb meeting a
  // carry) sends the carries on one column at a time. The last column takes
  // no carry: the product fits its limbs.
  const __m512i mask = _mm512_set1_epi64(kLimbMask);
  __m512i below = _mm512_setzero_si512();
  __mmask8 over = 0;
  for (i64 c = 0; c < mz; c += 8) {
    const __m512i v = _mm512_loadu_si512(z + c);
    const __m512i t =
        _mm512_add_epi64(_mm512_and_si512(v, mask), _mm512_alignr_epi64(_mm512_srli_epi64(v, 52), below, 7));
    over |= _mm512_cmpgt_epu64_mask(t, mask);
    _mm512_storeu_si512(z + c, t);
    below = _mm512_srli_epi64(v, 52);
  }
  if (over != 0) [[unlikely]] {
    u64 carry = 0;
    for (i64 k = 0; k < mz; ++k) {
      const u64 v = z[k] + carry;
      z[k] = v & kLimbMask;
      carry = v >> 52;
    }
  }

  // the limbs packed into bytes in place (group g's 52 bytes land at byte 52 g,
  // never past what the groups after it still read), then the words reversed
  // into r, most significant first
  unsigned char *const bytes = reinterpret_cast<unsigned char *>(z);
  const __m512i next = _mm512_set_epi64(7, 7, 5, 5, 3, 3, 1, 1);
  const __m512i up = _mm512_set_epi64(0, 52, 0, 52, 0, 52, 0, 52), down = _mm512_set_epi64(12, 0, 12, 0, 12, 0, 12, 0);
  const __m512i pack = _mm512_loadu_si512(kPackBytes.at);
  for (i64 g = 0; 8 * g < mz; ++g) {
    const __m512i v = _mm512_loadu_si512(z + 8 * g);
    const __m512i n = _mm512_permutexvar_epi64(next, v);
    const __m512i pairs =
        _mm512_mask_blend_epi64(0xAA, _mm512_or_si512(v, _mm512_sllv_epi64(n, up)), _mm512_srlv_epi64(n, down));
    _mm512_mask_storeu_epi8(bytes + 52 * g, (u64{1} << 52) - 1, _mm512_permutexvar_epi8(pack, pairs));
  }
  const i64 nr = nx + ny;
  const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  for (i64 w = 0; w < nr; w += 8) {
    // words w .. w+7 of the product (least significant first) to r[nr-8-w .. nr-1-w]
    const i64 count = nr - w < 8 ? nr - w : 8;
    const __mmask8 k = static_cast<__mmask8>(0xFFu << (8 - count));
    const __m512i v = _mm512_permutexvar_epi64(reverse, _mm512_loadu_si512(bytes + 8 * w));
    _mm512_mask_storeu_epi64(r + (nr - 8 - w), k, v);
  }
}

#undef LUMVAL_IFMA_TARGET

}  // namespace lumval::words
