/* A user's program built against an installed lumval. */
#include <lumval.h>
#include <stdio.h>

int main(void) {
  uint64_t a[3], b[3], c[3];
  morvel_float_ltolv(a, 1, 2);
  morvel_float_ltolv(b, 3, 2);
  uint64_t g = morvel_float_div(c, a, b, 2);
  morvel_float_round_near(c, g, 2);
  printf("%016llx:%016llx:%016llx\n", (unsigned long long)c[0], (unsigned long long)c[1], (unsigned long long)c[2]);
  return 0;
}
