// The MEX host harness: loads a gateway plug-in with the host's loader
// (mexhost/loader.h, as MATLAB does), builds argument arrays in our libmx
// stand-in, calls mexFunction through libmex (which turns a MATLAB error into
// a status) and reads the results.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "mexhost/loader.h"
#include "mexhost/mxhost.h"
#if defined(_WIN32)
#include "tests/support/words.h"  // no MPFR for the Windows build of the tests
#else
#include "tests/support/oracle.h"
#endif

namespace mextest {

using lvtest::Words;

struct ArrayDeleter {
  void operator()(mxArray *a) const { mxDestroyArray(a); }
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// A 1 x size array holding the words: uint64, or another 8-byte class.
Array words(const Words &w, int class_id = mxhost_uint64);
// A 1 x count uint64 array of zeros, or filled with a marker pattern.
Array zeros(size_t count);
Array marked(size_t count);
// A 1 x 1 double.
Array dbl(double v);
// A 1 x length char row.
Array text(const std::string &s);
// Any array: class, rows, columns; zeroed storage.
Array make(int class_id, size_t rows, size_t cols);

// The storage of an array, as whole 64-bit words.
Words read(const mxArray *a);
inline Words read(const Array &a) { return read(a.get()); }
// The characters of a char array.
std::string chars(const mxArray *a);

using mexhost::Plugin;
using mexhost::plugin_path;
// The loader's plug-in; fails the test if it cannot be loaded.
const Plugin &plugin(const std::string &gateway);

struct Result {
  int status = 0;          // 0 returned, 1 raised a MATLAB error
  std::string identifier;  // of the error
  std::string message;
  Array lhs;  // plhs[0] after the call (null when not set)
};

// Calls the gateway's mexFunction with nlhs and the arguments (plhs has room
// for max(nlhs, 1) results, as MATLAB gives).
Result call(const std::string &gateway, int nlhs, std::initializer_list<const mxArray *> args);

// The arrays as one vector, in order (for tables of calls).
template <typename... A>
std::vector<Array> args(A... a) {
  std::vector<Array> v;
  (v.push_back(std::move(a)), ...);
  return v;
}

// Calls a gateway that must refuse the call with a MATLAB error: checks that it
// created no result and left every argument as it was, and returns the error.
// nlhs 0 is a call as a statement.
Result refused(const std::string &gateway, const std::vector<const mxArray *> &args, int nlhs = 0);

// A call that must be refused: the gateway, its arguments (when repeat_at is
// not -1, the array of argument repeat_from is passed again as argument
// repeat_at: one storage in two places), and the identifier and whole message
// of the error.
struct Refusal {
  const char *gateway;
  std::function<std::vector<Array>()> args;
  int repeat_from, repeat_at;
  const char *identifier;
  const char *message;
};
// Makes the call through refused() and checks its identifier and message.
void expect_refusal(const Refusal &c);

// As call, on a thread of its own (Linux only) whose stack is filled with a pattern first;
// *stack_bytes is how much of that stack the call used beyond what an empty
// thread uses (lvtest::stack_used).
Result call_measured(const std::string &gateway, int nlhs, std::initializer_list<const mxArray *> args,
                     size_t *stack_bytes);

}  // namespace mextest
