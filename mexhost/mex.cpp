// Stand-in of MATLAB's libmex: calling a gateway and raising its errors.
// mexErrMsgIdAndTxt ends the gateway's call by a long jump back to
// mxhost_call, as MATLAB unwinds a MEX call; no C++ exception crosses the C
// interface.
#define LUMVAL_MEX_HOST_IMPL
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "mexhost/mxhost.h"

namespace {

std::jmp_buf *active = nullptr;  // the innermost call in progress
char identifier[256];
char message[4096];

}  // namespace

extern "C" {

int mxhost_call(mxhost_gateway gateway, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  std::jmp_buf here;
  std::jmp_buf *const outer = active;
  identifier[0] = '\0';
  message[0] = '\0';
  active = &here;
  if (setjmp(here) != 0) {
    active = outer;
    return 1;
  }
  gateway(nlhs, plhs, nrhs, prhs);
  active = outer;
  return 0;
}

const char *mxhost_error_identifier(void) { return identifier; }
const char *mxhost_error_message(void) { return message; }

void mexErrMsgIdAndTxt(const char *id, const char *format, ...) {
  std::snprintf(identifier, sizeof identifier, "%s", id);
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (active == nullptr) {
    std::fprintf(stderr, "MEX error outside a call: %s: %s\n", identifier, message);
    std::abort();
  }
  std::longjmp(*active, 1);
}

}  // extern "C"
