/*
 * Forks a child that runs a function with its standard output and error sent to two pipes. The
 * parent reads both pipes until each closes or a deadline passes, kills the child at the deadline,
 * and then reaps it to record how it ended. words_left_in_child puts the words in anonymous shared
 * memory before calling run_in_child, so whatever the child wrote there is still readable after it
 * exits or is killed.
 */
#include "tests/support/child.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace lvtest {

ChildResult run_in_child(const std::function<void()> &fn, int timeout_seconds) {
  ChildResult r;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  // Flushing before fork keeps output still buffered in the parent from being written a second
  // time by the child.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    fn();
    std::fflush(nullptr);
    // _exit rather than exit, so the child does not run the parent's atexit handlers or static
    // destructors.
    _exit(0);
  }
  // The parent closes its write ends so a read returns 0 once the child's copies are closed.
  close(out[1]);
  close(err[1]);
  const std::time_t deadline = std::time(nullptr) + timeout_seconds;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[4096];
  while (open_fds > 0) {
    const int left = static_cast<int>(deadline - std::time(nullptr));
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    // The timeout is whole seconds left, converted to milliseconds; a timeout or interrupted poll
    // loops back to check the deadline again.
    if (poll(fds, 2, left * 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      // End of file or a read error closes that pipe, and the -1 fd makes both poll and this loop
      // skip it.
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(got));
      }
    }
  }
  // Only pipes left open after a kill at the deadline are still open here.
  for (auto &f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    r.exited = true;
    r.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

Words words_left_in_child(const Words &words, const std::function<void(uint64_t *)> &fn, ChildResult *result) {
  // memory that the child's writes reach the parent through
  const size_t bytes = words.size() * sizeof(uint64_t);
  void *shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    *result = ChildResult{};
    return {};
  }
  uint64_t *w = static_cast<uint64_t *>(shared);
  std::memcpy(w, words.data(), bytes);
  *result = run_in_child([&] { fn(w); });
  Words left(w, w + words.size());
  munmap(shared, bytes);
  return left;
}

}  // namespace lvtest
