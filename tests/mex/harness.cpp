/*
 * Helpers that drive gateway plug-ins in the MEX host: builders wrap host-created arrays in owning
 * Array handles, read and chars copy storage back out, and call passes the arguments to the
 * gateway's mexFunction through mxhost_call, keeping plhs[0] in the Result and destroying any
 * further outputs. refused works the same way, but also snapshots every argument first and checks
 * afterwards that nothing changed and no result was created. expect_refusal builds a Refusal's
 * arguments, optionally aliasing one into a second slot, and checks the error.
 */
#include "tests/mex/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#if !defined(_WIN32)
#include "tests/support/stack_use.h"
#endif

namespace mextest {

Array make(int class_id, size_t rows, size_t cols) { return Array(mxhost_create(class_id, rows, cols)); }

Array words(const Words &w, int class_id) {
  Array a = make(class_id, 1, w.size());
  // The copy assumes 8-byte elements; an empty vector copies nothing, so the data pointer of a 1 x
  // 0 array is never used.
  if (!w.empty()) std::memcpy(mxGetData(a.get()), w.data(), w.size() * 8);
  return a;
}

Array zeros(size_t count) { return make(mxhost_uint64, 1, count); }

Array marked(size_t count) {
  Words w(count);
  // Each word is XORed with its index, so misplaced writes show: word 0 is 0xA5A5A5A5A5A5A5A5 and
  // word 1 ends in A4.
  for (size_t i = 0; i < count; ++i) w[i] = 0xA5A5A5A5A5A5A5A5ull ^ i;
  return words(w);
}

Array dbl(double v) { return Array(mxCreateDoubleScalar(v)); }

Array text(const std::string &s) { return Array(mxhost_create_text(s.data(), s.size())); }

Words read(const mxArray *a) {
  const size_t bytes = mxGetNumberOfElements(a) * mxGetElementSize(a);
  // Bytes that do not fill a whole word are dropped, e.g. 12 bytes read back as one word.
  Words w(bytes / 8);
  if (!w.empty()) std::memcpy(w.data(), mxGetData(a), w.size() * 8);
  return w;
}

std::string chars(const mxArray *a) {
  std::string s(mxGetNumberOfElements(a), '\0');
  mxhost_chars(a, s.data(), s.size());
  return s;
}

const Plugin &plugin(const std::string &gateway) {
  const Plugin &p = mexhost::plugin(gateway);
  if (p.handle == nullptr) ADD_FAILURE() << p.error;
  return p;
}

Result call(const std::string &gateway, int nlhs, std::initializer_list<const mxArray *> args) {
  Result r;
  const Plugin &p = plugin(gateway);
  if (p.entry == nullptr) {
    ADD_FAILURE() << gateway << " has no mexFunction";
    r.status = -1;
    return r;
  }
  std::vector<const mxArray *> prhs(args);
  // There is at least one slot, so plhs[0] can always be read, even for nlhs 0.
  std::vector<mxArray *> plhs(nlhs > 1 ? nlhs : 1, nullptr);
  r.status = mxhost_call(p.entry, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  if (r.status != 0) {
    r.identifier = mxhost_error_identifier();
    r.message = mxhost_error_message();
  }
  r.lhs.reset(plhs[0]);
  for (size_t k = 1; k < plhs.size(); ++k) mxDestroyArray(plhs[k]);
  return r;
}

Result refused(const std::string &gateway, const std::vector<const mxArray *> &args, int nlhs) {
  std::vector<Words> before;
  for (const mxArray *a : args) before.push_back(read(a));
  Result r;
  const Plugin &p = plugin(gateway);
  if (p.entry == nullptr) {
    r.status = -1;
    return r;
  }
  std::vector<mxArray *> plhs(nlhs > 1 ? nlhs : 1, nullptr);
  std::vector<const mxArray *> prhs(args);
  r.status = mxhost_call(p.entry, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  // Unlike call, the error fields are read whatever the status, so a wrong status still reports
  // them.
  r.identifier = mxhost_error_identifier();
  r.message = mxhost_error_message();
  EXPECT_EQ(r.status, 1) << gateway << " was not refused";
  for (mxArray *lhs : plhs) EXPECT_EQ(lhs, nullptr) << gateway << ": a refused call creates no result";
  r.lhs.reset(plhs[0]);
  for (size_t k = 1; k < plhs.size(); ++k) mxDestroyArray(plhs[k]);
  for (size_t k = 0; k < args.size(); ++k)
    EXPECT_EQ(read(args[k]), before[k]) << gateway << ": argument " << k + 1 << " changed";
  return r;
}

void expect_refusal(const Refusal &c) {
  const std::vector<Array> owned = c.args();
  std::vector<const mxArray *> prhs;
  for (const Array &a : owned) prhs.push_back(a.get());
  // The same pointer is inserted again, so two slots share one storage. For example, repeat_from 0
  // and repeat_at 1 turn (d, x, w) into (d, d, x, w); owned keeps the arrays alive until the
  // checks end.
  if (c.repeat_at >= 0) prhs.insert(prhs.begin() + c.repeat_at, prhs[c.repeat_from]);
  const Result r = refused(c.gateway, prhs);
  EXPECT_EQ(r.identifier, c.identifier) << c.message;
  EXPECT_EQ(r.message, c.message);
}

#if !defined(_WIN32)  // the stack measurements run on Linux

Result call_measured(const std::string &gateway, int nlhs, std::initializer_list<const mxArray *> args,
                     size_t *stack_bytes) {
  // Loading here keeps the loader's stack use out of the measured thread.
  plugin(gateway);  // loaded on this thread, not counted
  Result r;
  *stack_bytes = lvtest::stack_used([&] { r = call(gateway, nlhs, args); });
  return r;
}

#endif

}  // namespace mextest
