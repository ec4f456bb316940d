/* A short tour of lumval through its C interface: numbers made from integers,
 * constants, decimal text and expressions; added, subtracted, multiplied,
 * divided, compared and rounded; printed as their words and as decimal text. */
#include <stdio.h>
#include <string.h>

#include "lumval.h"

enum { N = 4 }; /* four mantissa words: 257 significant bits, about 77 digits */

static void words(const char *label, const uint64_t *x) {
  printf("%-26s", label);
  for (int i = 0; i <= N; ++i) printf("%s%016llx", i ? ":" : "", (unsigned long long)x[i]);
  printf("\n");
}

/* x in scientific notation with `places` decimal places. */
static void decimal(const char *label, const uint64_t *x, int places) {
  uint64_t digits[N + 2];
  int64_t e10 = 0;
  char text[128];
  if (((x[0] << 1) == 0)) {
    printf("%-26s%s0\n", label, (x[0] >> 63) ? "-" : "");
    return;
  }
  morvel_convert_pow(x, &e10, digits, N);
  uint64_t control = (uint64_t)(N + 2) | ((uint64_t)places << 16) | (x[0] & 0x8000000000000000ull);
  morvel_scientific_format(control, digits, e10, text);
  printf("%-26s%s\n", label, text);
}

int main(void) {
  uint64_t one[N + 1], three[N + 1], pi[N + 1], e[N + 1], x[N + 1], y[N + 1], tiny[N + 1];
  uint64_t g;

  printf("lumval demonstration at n = %d mantissa words\n\n", N);

  morvel_float_ltolv(one, 1, N);
  morvel_float_ltolv(three, 3, N);
  words("1", one);
  words("3", three);

  g = morvel_float_div(x, one, three, N);
  words("1/3, truncated", x);
  morvel_float_round_near(x, g, N);
  decimal("1/3 rounded to nearest", x, 75);

  morvel_float_ctolv("pi", pi, N);
  morvel_float_ctolv("e", e, N);
  decimal("pi", pi, 75);
  decimal("e", e, 75);

  g = morvel_float_mul(y, pi, e, N);
  morvel_float_round_near(y, g, N);
  decimal("pi * e", y, 75);

  morvel_float_etolv("(1+#pi)/3-2.5e-3*@3fffffffffffffff", y, N);
  decimal("(1+pi)/3 - 0.0025", y, 40);

  morvel_float_atolv("0.1", x, N);
  words("0.1 from decimal text", x);
  printf("%-26s%.17g\n", "  as the nearest double", morvel_float_lvtod(x));

  /* 2^-300: far below the last bit of 1 at this precision */
  memset(tiny, 0, sizeof tiny);
  tiny[0] = 0x3FFFFFFFFFFFFFFFull - 300;
  g = morvel_float_add(x, one, tiny, N);
  words("1 + 2^-300, truncated", x);
  printf("%-26s%016llx\n", "  guard word", (unsigned long long)g);
  morvel_float_round_plus(x, g, N);
  words("  rounded up", x);
  printf("%-26s%s\n", "  1 < that ?", morvel_float_lt(one, x, N) ? "yes" : "no");
  g = morvel_float_sub(x, one, tiny, N);
  morvel_float_round_near(x, g, N);
  words("1 - 2^-300, to nearest", x);
  return 0;
}
