// Runs a function in a child process and captures what it printed and how it
// ended: for the routines that end the process on malformed input.
#pragma once

#include <functional>
#include <string>

#include "tests/support/words.h"

namespace lvtest {

struct ChildResult {
  bool exited = false;  // ended through exit() / return, not by a signal
  int status = -1;      // exit status when exited
  int signal = 0;       // terminating signal otherwise
  std::string out;      // everything written on standard output
  std::string err;      // everything written on standard error
};

// Forks; the child runs fn and then exits with status 0. A child still running
// after timeout_seconds is killed (signal SIGKILL in the result).
ChildResult run_in_child(const std::function<void()> &fn, int timeout_seconds = 30);

// Runs fn on a copy of `words` in a child process, as run_in_child, and
// returns the words as the child left them, however it ended: what a routine
// wrote before it ended the process.
Words words_left_in_child(const Words &words, const std::function<void(uint64_t *)> &fn, ChildResult *result);

}  // namespace lvtest
