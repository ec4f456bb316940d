// The host side of our MEX stand-ins: what a test harness or benchmark needs
// besides the API the gateways call, to build argument arrays, call a
// gateway's mexFunction as MATLAB does, and read back results and errors.
#pragma once

#include <cstddef>

#include "mex/mex_api.h"

extern "C" {

// MATLAB's class numbering.
enum mxhost_class_id : int {
  mxhost_cell = 1,
  mxhost_struct = 2,
  mxhost_logical = 3,
  mxhost_char = 4,
  mxhost_double = 6,
  mxhost_single = 7,
  mxhost_int8 = 8,
  mxhost_uint8 = 9,
  mxhost_int16 = 10,
  mxhost_uint16 = 11,
  mxhost_int32 = 12,
  mxhost_uint32 = 13,
  mxhost_int64 = 14,
  mxhost_uint64 = 15,
};

// ---- libmx: arrays ----
// A rows x cols array of the class, storage zeroed (cells and structures hold
// null element pointers).
mxArray *mxhost_create(int class_id, size_t rows, size_t cols);
// A rows x cols complex array of the class, both parts zeroed. mxGetData
// gives a fresh copy of its real part at each request (mx.cpp).
mxArray *mxhost_create_complex(int class_id, size_t rows, size_t cols);
// A rows x cols sparse double array with room for nzmax nonzeros.
mxArray *mxhost_create_sparse(size_t rows, size_t cols, size_t nzmax);
// A 1 x length char row holding the given bytes (NUL bytes included).
mxArray *mxhost_create_text(const char *chars, size_t length);
void mxDestroyArray(mxArray *array);
int mxhost_class(const mxArray *array);
size_t mxhost_ndims(const mxArray *array);
size_t mxhost_dim(const mxArray *array, size_t k);
// The characters of a char array (each narrowed to a byte), length returned.
size_t mxhost_chars(const mxArray *array, char *out, size_t capacity);

// ---- libmex: calls and errors ----
typedef void (*mxhost_gateway)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
// Calls the gateway; 0 when it returned, 1 when it raised a MATLAB error
// (mexErrMsgIdAndTxt unwinds back here, as MATLAB does).
int mxhost_call(mxhost_gateway gateway, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
// Identifier and message of the last error raised.
const char *mxhost_error_identifier(void);
const char *mxhost_error_message(void);

// ---- libmat ----
int mxhost_mat_present(void);

}  // extern "C"
