// Term counts of the series: how many terms of its Taylor series a kernel
// keeps at a precision of m words for an argument of binary exponent e.
// The rules count, term by term, the bits by which the next term lies below
// the leading one, in double precision, until the target of 64m + 1 bits
// (64m for the arctangent) is reached. The lookups answer from a table for
// m up to 159 words and from the rule above.
//
// The rules must give the same doubles wherever the library is built: no
// product meets a sum in double precision here (the products d(c+1) are
// formed in integers), so no fused multiply-add can change a count.
#include "functions/taylor_tranc.h"

#include <cmath>

#include "kernels/words/scalar.h"
#include "lumval.h"

using namespace lumval;
using namespace lumval::func;

namespace {

constexpr double kLn2 = 0.6931471805599453;
// bits gained per factor t^2 for |t| <= pi/4, and per factor t for t < ln 2
constexpr double kQuarterPiBits = 0.6970077410553626;
constexpr double kLn2Bits = 0.5287663729448976;
constexpr double kLog2Of3 = 1.5849625007211563;
constexpr double kLog2Of27 = 4.754887502163469;
constexpr double kLogZeroBound = 0.8774437510817346;

double log2_of(i64 v) { return std::log(static_cast<double>(v)) / kLn2; }

// Precisions and exponents are taken within +-2^52, where the integer
// arithmetic of the rules cannot overflow (m = INT64_MIN, e = INT64_MIN); the
// counts there are the rules' own for every precision a computation could
// reach. An exponent above -1 counts as -1, as in the lookups.
constexpr i64 kCountRange = i64{1} << 52;
i64 words_in_range(i64 m) {
  m = outer_int(m);
  return m < -kCountRange ? -kCountRange : m > kCountRange ? kCountRange : m;
}
i64 exponent_in_range(i64 e) {
  e = outer_int(e);
  return e < -kCountRange ? -kCountRange : e > -1 ? -1 : e;
}

// Row m-1, column -max(e, -32) - 1 of a table.
i64 table_count(const TaylorTable &tbl, i64 m, i64 e) {
  const i64 c = -(e > -32 ? e : -32) - 1;
  return tbl[m - 1][c];
}

// The tables answer for 1 <= m <= 159 and e <= -1 (an exponent of 0 or above,
// which no kernel passes, has been counted as -1), a precision below one word
// by the rule.
template <i64 (*Rule)(i64, i64)>
i64 count(const TaylorTable &tbl, i64 m, i64 e) {
  if (m > kTaylorTableMaxWords || m < 1) return Rule(m, e);
  return table_count(tbl, m, e);
}

}  // namespace

extern "C" int64_t morvel_taylor_tranc_sin_calc(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  const double T = static_cast<double>(64 * m + 1);
  double d, g;
  if (e == -1) {
    g = 3.281970241776519;
    d = kQuarterPiBits;
  } else {
    d = static_cast<double>(2 * (-e - 1));
    g = (d + 1.0) + kLog2Of3;
  }
  i64 c = 0;
  while (T > g) {
    ++c;
    g = g + ((log2_of(2 * c + 2) + d) + log2_of(2 * c + 3));
  }
  return c;
}

extern "C" int64_t morvel_taylor_tranc_cos_calc(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  const double T = static_cast<double>(64 * m + 1);
  double d, g;
  if (e == -1) {
    g = 1.6970077410553626;
    d = kQuarterPiBits;
  } else {
    d = static_cast<double>(2 * (-e - 1));
    g = d + 1.0;
  }
  i64 c = 0;
  while (T > g) {
    ++c;
    g = g + ((log2_of(2 * c + 1) + d) + log2_of(2 * c + 2));
  }
  return c;
}

extern "C" int64_t morvel_taylor_tranc_exp_calc(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  const double T = static_cast<double>(64 * m + 1);
  double d, g;
  if (e == -1) {
    g = d = kLn2Bits;
  } else {
    d = static_cast<double>(-e - 1);
    g = d;
  }
  i64 c = 0;
  while (T > g) {
    ++c;
    g = g + (log2_of(c) + d);
  }
  return c;
}

extern "C" int64_t morvel_taylor_tranc_log_calc(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  if (e == -1) return 0;
  const double T = static_cast<double>(64 * m + 1);
  const i64 d = 2 * (-e - 1);
  if (!(T > (static_cast<double>(d) + kLog2Of27) - 2.0)) return 0;
  i64 c = 0;
  double v;
  do {
    ++c;
    v = (static_cast<double>(d * (c + 1)) + std::log((static_cast<double>(2 * c) + 3.0) * 9.0)) - 2.0;
  } while (T > v);
  return c;
}

extern "C" int64_t morvel_taylor_tranc_atan_calc(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  if (e >= -2) return 0;
  const double T = static_cast<double>(64 * m);
  const i64 d = 2 * (-e - 1);
  if (!(T > static_cast<double>(d) + kLog2Of3)) return 0;
  i64 c = 0;
  double v;
  do {
    ++c;
    v = static_cast<double>(d * (c + 1)) + log2_of(2 * c + 3);
  } while (T > v);
  return c;
}

extern "C" int64_t morvel_taylor_tranc_sin(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  if (e < -32 * m) return 0;
  return count<morvel_taylor_tranc_sin_calc>(taylor_sin, m, e);
}

extern "C" int64_t morvel_taylor_tranc_cos(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  if (e < -32 * m) return 0;
  return count<morvel_taylor_tranc_cos_calc>(taylor_cos, m, e);
}

extern "C" int64_t morvel_taylor_tranc_exp(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  if (e < -64 * m - 2) return 0;
  return count<morvel_taylor_tranc_exp_calc>(taylor_exp, m, e);
}

extern "C" int64_t morvel_taylor_tranc_log(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  if (kLogZeroBound - static_cast<double>(32 * m) > static_cast<double>(e)) return 0;
  return count<morvel_taylor_tranc_log_calc>(taylor_log, m, e);
}

extern "C" int64_t morvel_taylor_tranc_atan(int64_t m, int64_t e) {
  m = words_in_range(m);
  e = exponent_in_range(e);
  if (e < -32 * m - 1) return 0;
  return count<morvel_taylor_tranc_atan_calc>(taylor_atan, m, e);
}
