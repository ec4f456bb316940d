// The MEX interface as the gateways see it: the host's array type, the few
// API functions they call, and the one place where the hosts differ.
//
// MATLAB build (default): our own declarations of just what the gateways
// use. mxGetString and mxCreateNumericArray are the forms with 64-bit sizes,
// which the Linux libmx exports at the symbol version v7.3; the .symver lines
// below bind the references to that version. The Windows and macOS flavours
// call the same forms by their names mxGetString_730 and
// mxCreateNumericArray_730. Every other function is bound by its plain name.
//
// GNU Octave build (LUMVAL_MEX_OCTAVE, set by the Octave rules): Octave's own
// installed <mex.h> is used in place. Octave has no v7.3 version node and no
// _730 names; its plain functions already take 64-bit sizes.
//
// Gateways reach the two version-sensitive calls only through
// lumval::mex::api::get_string and lumval::mex::api::create_int32_scalar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/settings/flavour.h"

#if defined(LUMVAL_MEX_OCTAVE)

#include <mex.h>

namespace lumval::mex::api {

// 0 when the whole text and its NUL fit the buffer (Octave then copies it;
// it copies nothing when the text does not fit).
inline int get_string(const mxArray *a, char *buffer, size_t length) {
  return mxGetString(a, buffer, static_cast<mwSize>(length));
}

inline mxArray *create_numeric_array(mwSize ndim, const mwSize *dims, mxClassID class_id, mxComplexity complexity) {
  return mxCreateNumericArray(ndim, dims, class_id, complexity);
}

}  // namespace lumval::mex::api

#else  // MATLAB

extern "C" {

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;

// Only the values the gateways pass or test; the underlying type is MATLAB's
// int.
enum mxClassID : int { mxINT32_CLASS = 12, mxINT64_CLASS = 14, mxUINT64_CLASS = 15 };
enum mxComplexity : int { mxREAL = 0 };

void *mxGetData(const mxArray *array);
double mxGetScalar(const mxArray *array);
size_t mxGetNumberOfElements(const mxArray *array);
size_t mxGetElementSize(const mxArray *array);
bool mxIsChar(const mxArray *array);
bool mxIsNumeric(const mxArray *array);
bool mxIsLogical(const mxArray *array);
bool mxIsSparse(const mxArray *array);
bool mxIsComplex(const mxArray *array);
mxClassID mxGetClassID(const mxArray *array);
const char *mxGetClassName(const mxArray *array);
int mxGetString(const mxArray *array, char *buffer, mwSize length);
mxArray *mxCreateString(const char *text);
mxArray *mxCreateDoubleScalar(double value);
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id, mxComplexity complexity);
int mxGetString_730(const mxArray *array, char *buffer, mwSize length);
mxArray *mxCreateNumericArray_730(mwSize ndim, const mwSize *dims, mxClassID class_id, mxComplexity complexity);
[[noreturn]] void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...);

}  // extern "C"

// The host's own libmx defines these two; everybody else refers to them at v7.3.
#if !defined(LUMVAL_MEX_HOST_IMPL) && defined(__ELF__)
__asm__(".symver mxGetString,mxGetString@v7.3");
__asm__(".symver mxCreateNumericArray,mxCreateNumericArray@v7.3");
#endif

namespace lumval::mex::api {

inline int get_string(const mxArray *a, char *buffer, size_t length) {
  if constexpr (flavour_linux) return mxGetString(a, buffer, length);
  return mxGetString_730(a, buffer, length);
}

inline mxArray *create_numeric_array(mwSize ndim, const mwSize *dims, mxClassID class_id, mxComplexity complexity) {
  if constexpr (flavour_linux) return mxCreateNumericArray(ndim, dims, class_id, complexity);
  return mxCreateNumericArray_730(ndim, dims, class_id, complexity);
}

}  // namespace lumval::mex::api

#endif

#if defined(_WIN32)
#define LUMVAL_MEX_EXPORT extern "C" __declspec(dllexport)
#else
#define LUMVAL_MEX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace lumval::mex::api {

inline mxArray *create_int32_scalar() {
  mwSize dims[1] = {1};
  return create_numeric_array(1, dims, mxINT32_CLASS, mxREAL);
}

}  // namespace lumval::mex::api
