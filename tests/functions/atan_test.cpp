// Arctangent: the flag word of the reduction, infinities and huge arguments,
// tiny arguments, symmetry, aliasing, the reciprocal table filled on use, and
// the error against MPFR.
#include <gtest/gtest.h>

#include <cmath>

#include "lumval.h"
#include "tests/functions/func_support.h"
#include "tests/support/oracle.h"

using namespace lvtest;

namespace {

// Binds morvel_float_atan to TableCall with a work array of 2n+4 words. Each call refills r with
// n+1 words of 0xBEEF and returns the guard word. The reciprocal table starts all zero and is kept
// from one call of the same object to the next.
struct Atan : TableCall {
  explicit Atan(int64_t n_) : TableCall(morvel_float_atan, n_, 2 * n_ + 4) {}
};

// morvel_atan_arg_reduction rewrites y in place and returns a flag word. In the expected values, 1
// is set exactly for negative arguments (including -0), 2 whenever 1/y is taken (1, 2, infinity, a
// huge y), and 4, 8 and 16 for the reductions at 1/2, 1/4 and 1/8. So y = 1 gives 2+4+8 = 14.
TEST(Atan, ReductionFlags) {
  const int64_t m = 3;
  struct Case {
    Words y;
    int64_t flags;
  } cases[] = {
      {num(m, kBias), 14},  // 1: 1/y, then atan(1/2), atan(1/4)
      {num(m, kSign | kBias), 15},
      {num(m, kBias - 1), 4},                         // 1/2: 2 - 5/2.5 = 0
      {num(m, kBias - 2), 8},                         // 1/4: 4 - 17/4.25 = 0
      {num(m, kBias - 3), 16},                        // 1/8
      {num(m, kBias - 4, {~0ull, ~0ull, ~0ull}), 0},  // just below 1/8
      {num(m, kBias + 1), 6},                         // 2: 1/2, then 0
      {num(m, kInf, {5}), 2},                         // 1/inf = +0
      {num(m, kSign | kInf), 3},
      {num(m, 0x7FFFFFFFFFFFFFFEull), 2},  // 1/y underflows to +0
      {num(m, kSign), 1},                  // -0
  };
  for (const Case &c : cases) {
    Words y = c.y;
    EXPECT_EQ(morvel_atan_arg_reduction(y.data(), m), c.flags) << hex(c.y);
    // Whatever the sign of the argument, the reduced value comes back non-negative; the sign
    // survives only in flag bit 1.
    EXPECT_EQ(y[0] & kSign, 0u) << hex(c.y);
    // An exponent field below kBias-3 means y < 2^-3, the range the series is handed.
    EXPECT_LT(y[0], kBias - 3) << hex(c.y);  // below 1/8
  }
}

TEST(Atan, ZerosInfinitiesAndTinyArguments) {
  for (int64_t n : {2, 6}) {
    Atan atan(n);
    // pi is read with n+1 mantissa words. Setting the exponent to kBias halves it from [2,4) to
    // pi/2, and the extra last word becomes the expected guard before it is popped.
    Words pih(static_cast<size_t>(n + 2));
    morvel_float_ctolv("pi", pih.data(), n + 1);
    pih[0] = kBias;
    const uint64_t pih_guard = pih.back();
    pih.pop_back();
    for (uint64_t sign : {uint64_t{0}, kSign}) {
      Words r;
      // A zero with nonzero mantissa words {9, 9} still gives a signed zero and guard 0, so only
      // the exponent marks a zero.
      EXPECT_EQ(atan(r, num(n, sign, {9, 9})), 0u);
      EXPECT_EQ(r, num(n, sign));
      Words want = pih;
      want[0] |= sign;
      // Both infinity and the largest finite exponent 0x7FFFFFFFFFFFFFFE give ±pi/2 with pi's
      // extra word as guard, because 1/y underflows to zero for both.
      for (const Words &x : {num(n, sign | kInf, {1, 2}), num(n, sign | 0x7FFFFFFFFFFFFFFEull, {3})}) {
        EXPECT_EQ(atan(r, x), returned(pih_guard)) << hex(x);
        EXPECT_EQ(r, want) << hex(x);
      }
      // At |x| near 2^(-32(n+1)-2), the first series correction x^2/3 falls below 2^(-64(n+1)),
      // beyond the guard word. So the argument comes back bit for bit with guard 0; for n = 2 that
      // is x near 2^-98.
      const Words tiny =
          num(n, sign | static_cast<uint64_t>(static_cast<int64_t>(kBias) - 32 * (n + 1) - 2), {0xABCDEFull, 1});
      EXPECT_EQ(atan(r, tiny), 0u);
      EXPECT_EQ(r, tiny);
    }
  }
}

TEST(Atan, OddTableFilledOnUseAndInPlace) {
  Rng rng(31);
  for (int64_t n : {2, 11}) {
    // lazy's table is left all zero; ready's is filled up front for n+2 words. Equal results and
    // guards show that filling the table on first use changes nothing.
    Atan lazy(n), ready(n);
    morvel_init_reciprocal_table(ready.table.data(), n + 2);
    for (int k = 0; k < 16; ++k) {
      Words x = random_number(rng, n, -10, 10);
      x[0] &= ~kSign;
      Words a, b;
      const uint64_t g = lazy(a, x);
      EXPECT_EQ(ready(b, x), g);
      EXPECT_EQ(a, b) << hex(x);
      Words neg = x;
      neg[0] |= kSign;
      // A negated argument on aliased storage must give the negated result with the same guard,
      // through the table lazy has already filled.
      EXPECT_EQ(morvel_float_atan(neg.data(), neg.data(), n, lazy.work.data(), lazy.table.data()), g);
      a[0] |= kSign;
      EXPECT_EQ(neg, a) << "odd, in place " << hex(x);
    }
    // Once a call has used it, the table's first word reads 1.
    EXPECT_EQ(lazy.table[0], 1u);
  }
}

void against_mpfr(int64_t n, std::vector<Words> xs, Worst &worst) {
  // One Atan serves every argument, so the table is filled on the first call and reused by the
  // rest.
  Atan atan(n);
  for (const Words &x : xs) {
    Exact exact(mpfr_atan, x, n);
    Words r;
    const uint64_t g = atan(r, x);
    const double u = internal_units(r, g, exact.v, n);
    worst.see(u, hex(x).substr(0, 40));
    // the reductions cancel: 17/(y+4) - 4 keeps the division's last-unit
    // error at the exponent of 4 in a result near 1/8, up to 2^7 units
    EXPECT_LE(std::fabs(u), 256.0 + kGuardSlack) << "n=" << n << " x=" << hex(x);
  }
}

TEST(Atan, AgainstMpfr) {
  for (int64_t n : {1, 2, 3, 8, 40, 200}) {
    Rng rng(static_cast<uint64_t>(500 + n));
    std::vector<Words> xs;
    // The exponents kBias to kBias-3 are 1, 1/2, 1/4 and 1/8. For each, the test adds the power
    // itself, one unit of word 2 above it, and the largest value below it.
    for (uint64_t e : {kBias, kBias - 1, kBias - 2, kBias - 3}) {  // the thresholds and just above or below
      xs.push_back(num(n, e));
      xs.push_back(num(n, e, {0, 1}));
      xs.push_back(num(n, e - 1, {~0ull, ~0ull, ~0ull}));
    }
    for (int k = 0; k < (n > 100 ? 4 : 40); ++k) xs.push_back(random_number(rng, n, -70, 70));
    Worst worst;
    against_mpfr(n, xs, worst);
    std::printf("atan n=%lld: worst %.3g units of word n+1 (%s)\n", static_cast<long long>(n), worst.units,
                worst.where.c_str());
  }
}

TEST(Atan, AgainstMpfrAtLargePrecision) {
  // small series arguments only: about 840 terms each
  const int64_t n = 1022;
  Rng rng(4);
  // One argument near 2^-40 is handled by the series directly. The other, near -2^40, goes there
  // through the reciprocal.
  std::vector<Words> xs = {num(n, kBias - 40), num(n, kSign | (kBias + 40))};
  for (Words &x : xs) {
    for (int64_t i = 1; i <= n; ++i) x[static_cast<size_t>(i)] = rng();
  }
  Worst worst;
  against_mpfr(n, xs, worst);
  std::printf("atan n=1022: worst %.3g units of word n+1\n", worst.units);
}

}  // namespace
