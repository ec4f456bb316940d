// The stack each routine needs stays within what the public header states:
// each routine runs on a thread whose stack was filled with a pattern, and
// the bytes it overwrote beyond those of an empty call are counted.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lumval.h"
#include "oracle.h"

using namespace lvtest;

namespace {

constexpr size_t kStackBytes = size_t{4} << 20;
constexpr unsigned char kPattern = 0xA5;

// Bytes of stack that fn overwrites, on a fresh thread.
size_t stack_used(const std::function<void()> &fn) {
  void *mem = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return ~size_t{0};
  auto *stack = static_cast<unsigned char *>(mem);
  std::memset(stack, kPattern, kStackBytes);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStackBytes);
  pthread_t thread;
  auto body = [](void *f) -> void * {
    (*static_cast<const std::function<void()> *>(f))();
    return nullptr;
  };
  pthread_create(&thread, &attr, body, const_cast<std::function<void()> *>(&fn));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  size_t untouched = 0;
  while (untouched < kStackBytes && stack[untouched] == kPattern) ++untouched;
  munmap(mem, kStackBytes);
  return kStackBytes - untouched;
}

constexpr size_t KB = 1024;

TEST(Stack, WithinWhatThePublicHeaderStates) {
#if defined(LVTEST_ASAN)
  GTEST_SKIP() << "AddressSanitizer enlarges the stack frames";
#else
  const size_t base = stack_used([] {});
  Rng rng(99);
  for (int64_t n : {1, 2, 16, 17, 64, 300, 719, 720, 1022, 2500}) {
    const Words a = random_number(rng, n + 1), b = random_number(rng, n + 1);
    Words c(static_cast<size_t>(n + 3));
    const size_t m = static_cast<size_t>(n + (n & 1));
    const size_t un = static_cast<size_t>(n);
    int64_t e10 = 0;
    std::vector<char> text(70000);
    struct Case {
      const char *name;
      std::function<void()> run;
      size_t stated;  // the header's figure, before the 1 KB every routine may use
      bool conversion;  // computes at most 1022 words
    } cases[] = {
        {"float_add", [&] { morvel_float_add(c.data(), a.data(), b.data(), n); }, 0, false},
        {"float_mul_h", [&] { morvel_float_mul_h(c.data(), a.data(), b.data(), n); }, 8 * un + 36 * KB, false},
        {"float_mul_k", [&] { morvel_float_mul_k(c.data(), a.data(), b.data(), n); }, 56 * m + 2 * KB, false},
        {"float_div", [&] { morvel_float_div(c.data(), a.data(), b.data(), n); }, 16 * un + 40, false},
        {"float_idiv", [&] { morvel_float_idiv(c.data(), a.data(), -7, n); }, 0, false},
        {"array_mul_h", [&] { morvel_array_mul_h(c.data(), a.data(), b.data(), n); }, 8 * un + 36 * KB, false},
        {"array_mul_k", [&] { morvel_array_mul_k(c.data(), a.data(), b.data(), n); }, 56 * m + 2 * KB, false},
        {"array_idiv",
         [&] {
           int64_t first = 0;
           morvel_array_idiv(c.data(), a.data(), 7, n, &first);
         },
         0, false},
        {"atolv", [&] { morvel_float_atolv("-1.2345678901234567890123456789e-1234", c.data(), n); }, 170 * KB, true},
        {"convert_pow", [&] { morvel_convert_pow(a.data(), &e10, c.data(), n); }, 90 * KB, true},
        {"fixed_format",
         [&] {
           morvel_convert_pow(a.data(), &e10, c.data(), n);
           morvel_fixed_format(static_cast<uint64_t>(n + 2) | (uint64_t{60000} << 16), c.data(), 1000, text.data());
         },
         90 * KB, true},
    };
    for (const Case &cs : cases) {
      if (cs.conversion && n > 1022) continue;
      const size_t used = stack_used(cs.run) - base;
      EXPECT_LE(used, cs.stated + KB) << cs.name << " n=" << n;
    }
  }
  // the expression evaluator: a base and a share per level of parentheses
  for (int depth : {0, 1, 50, 200}) {
    const std::string text = std::string(static_cast<size_t>(depth), '(') + "1.5e3*2/#pi" + std::string(static_cast<size_t>(depth), ')');
    Words dest(1023);
    const size_t used = stack_used([&] { morvel_float_etolv(text.c_str(), dest.data(), 1022); }) - base;
    EXPECT_LE(used, 260 * KB + static_cast<size_t>(depth) * 17 * KB) << "etolv depth " << depth;
  }
#endif
}

}  // namespace
