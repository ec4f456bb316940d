#include "tests/support/stack_use.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace lvtest {

namespace {

constexpr size_t kThreadStack = size_t{8} << 20;
constexpr unsigned char kPaint = 0xC5;

// Runs fn on a thread whose stack was filled with kPaint; the bytes of that
// stack found changed afterwards, counted from its top. Only the part that
// the previous run changed is painted again.
size_t painted_run(const std::function<void()> &fn) {
  static void *const stack = mmap(nullptr, kThreadStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  static size_t painted = 0;  // bytes from the bottom known to hold kPaint
  if (stack == MAP_FAILED) {
    ADD_FAILURE() << "no memory for the thread's stack";
    return 0;
  }
  auto *bytes = static_cast<unsigned char *>(stack);
  std::memset(bytes + painted, kPaint, kThreadStack - painted);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kThreadStack);
  pthread_t thread;
  const auto run = [](void *f) -> void * {
    (*static_cast<const std::function<void()> *>(f))();
    return nullptr;
  };
  size_t untouched = kThreadStack;
  if (pthread_create(&thread, &attr, run, const_cast<std::function<void()> *>(&fn)) == 0) {
    pthread_join(thread, nullptr);
    uint64_t word;
    std::memset(&word, kPaint, sizeof word);
    untouched = 0;
    while (untouched + 8 <= kThreadStack && std::memcmp(bytes + untouched, &word, 8) == 0) untouched += 8;
    while (untouched < kThreadStack && bytes[untouched] == kPaint) ++untouched;
  } else {
    ADD_FAILURE() << "cannot start a thread";
  }
  pthread_attr_destroy(&attr);
  painted = untouched;
  return kThreadStack - untouched;
}

}  // namespace

size_t stack_used(const std::function<void()> &fn) {
  static const size_t empty = painted_run([] {});
  const size_t used = painted_run(fn);
  return used > empty ? used - empty : 0;
}

}  // namespace lvtest
