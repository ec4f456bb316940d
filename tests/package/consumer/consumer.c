/* A user's program built against an installed lumval: the arithmetic, and
 * two functions, which call the C library's log and sqrt. */
#include <lumval.h>
#include <stdio.h>

static void print(const uint64_t *x) {
  printf("%016llx:%016llx:%016llx\n", (unsigned long long)x[0], (unsigned long long)x[1], (unsigned long long)x[2]);
}

int main(void) {
  uint64_t a[3], b[3], c[3], work[4 * 2 + 8];
  morvel_float_ltolv(a, 1, 2);
  morvel_float_ltolv(b, 3, 2);
  uint64_t g = morvel_float_div(c, a, b, 2);
  morvel_float_round_near(c, g, 2);
  print(c); /* 1/3, rounded */
  morvel_float_ltolv(b, 2, 2);
  morvel_float_sqrt(c, b, 2, work);
  print(c); /* sqrt(2), truncated */
  morvel_float_exp(c, a, 2, work);
  print(c); /* e, truncated */
  return 0;
}
