// Stand-in of MATLAB's libmat: the gateways need the library, not its
// functions.
#include "mexhost/mxhost.h"

extern "C" int mxhost_mat_present(void) { return 1; }
