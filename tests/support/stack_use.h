// The stack a call takes, measured: the call runs on a thread of its own
// whose stack was filled with a pattern first, and the bytes of that stack
// found changed afterwards are counted from its top. Linux only.
#pragma once

#include <cstddef>
#include <functional>

namespace lvtest {

// Bytes of stack fn used beyond what an empty function uses the same way.
// The thread has 8 MiB of stack.
size_t stack_used(const std::function<void()> &fn);

}  // namespace lvtest
