/* A short tour of lumval through its C interface: numbers are made from
 * integers, added, subtracted, compared and rounded, and printed as their
 * words (exponent word first). */
#include <stdio.h>

#include "lumval.h"

enum { N = 3 }; /* three mantissa words: 193 significant bits */

static void show(const char *label, const uint64_t *x) {
  printf("%-28s", label);
  for (int i = 0; i <= N; ++i) printf("%s%016llx", i ? ":" : "", (unsigned long long)x[i]);
  printf("\n");
}

int main(void) {
  uint64_t one[N + 1], tiny[N + 1], sum[N + 1], diff[N + 1], big[N + 1];
  uint64_t g;

  printf("lumval demonstration, precision n = %d words\n\n", N);
  morvel_float_ltolv(one, 1, N);
  show("1", one);
  morvel_float_ltolv(big, -9007199254740993LL, N); /* 2^53 + 1, beyond a double */
  show("-(2^53 + 1)", big);

  /* 2^-200: far below the last bit of 1 at this precision */
  tiny[0] = 0x3FFFFFFFFFFFFFFFull - 200;
  tiny[1] = tiny[2] = tiny[3] = 0;
  show("2^-200", tiny);

  g = morvel_float_add(sum, one, tiny, N);
  show("1 + 2^-200, truncated", sum);
  printf("%-28s%016llx\n", "  guard word", (unsigned long long)g);
  morvel_float_round_plus(sum, g, N);
  show("  rounded up", sum);

  g = morvel_float_sub(diff, one, tiny, N);
  show("1 - 2^-200, truncated", diff);
  printf("%-28s%016llx\n", "  guard word", (unsigned long long)g);
  morvel_float_round_near(diff, g, N);
  show("  rounded to nearest", diff);

  printf("\n1 + 2^-200 rounded up > 1 ? %s\n", morvel_float_lt(one, sum, N) ? "yes" : "no");
  printf("-(2^53 + 1) < 1 ?          %s\n", morvel_float_lt(big, one, N) ? "yes" : "no");
  return 0;
}
