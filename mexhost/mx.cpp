// Stand-in of MATLAB's libmx: arrays with a class, dimensions and storage,
// and the functions of the API that the gateways call.
#define LUMVAL_MEX_HOST_IMPL
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mexhost/mxhost.h"

struct mxArray_tag {
  int class_id;
  bool sparse;
  size_t ndims;
  size_t *dims;
  size_t numel;
  size_t element_size;
  void *data;  // null when empty; the real part of a complex array
  void *imag;  // the imaginary part of a complex array, else null
  void *copy;  // a complex array's real part as a MEX function sees it
};

namespace {

using mxChar = uint16_t;  // MATLAB keeps characters as UTF-16 units

size_t element_size_of(int class_id) {
  switch (class_id) {
    case mxhost_cell:
    case mxhost_struct:
      return sizeof(void *);
    case mxhost_logical:
    case mxhost_int8:
    case mxhost_uint8:
      return 1;
    case mxhost_char:
    case mxhost_int16:
    case mxhost_uint16:
      return 2;
    case mxhost_single:
    case mxhost_int32:
    case mxhost_uint32:
      return 4;
    default:
      return 8;
  }
}

mxArray *make(int class_id, size_t ndims, const size_t *dims, size_t storage_elements) {
  auto *a = static_cast<mxArray *>(std::calloc(1, sizeof(mxArray)));
  a->class_id = class_id;
  a->ndims = ndims < 2 ? 2 : ndims;
  a->dims = static_cast<size_t *>(std::calloc(a->ndims, sizeof(size_t)));
  a->numel = 1;
  for (size_t k = 0; k < a->ndims; ++k) {
    a->dims[k] = k < ndims ? dims[k] : 1;
    a->numel *= a->dims[k];
  }
  a->element_size = element_size_of(class_id);
  if (storage_elements == SIZE_MAX) storage_elements = a->numel;
  if (storage_elements > 0) a->data = std::calloc(storage_elements, a->element_size);
  return a;
}

}  // namespace

extern "C" {

mxArray *mxhost_create(int class_id, size_t rows, size_t cols) {
  const size_t dims[2] = {rows, cols};
  return make(class_id, 2, dims, SIZE_MAX);
}

mxArray *mxhost_create_complex(int class_id, size_t rows, size_t cols) {
  mxArray *a = mxhost_create(class_id, rows, cols);
  const size_t bytes = a->numel * a->element_size;
  a->imag = std::calloc(bytes > 0 ? bytes : 1, 1);
  a->copy = std::calloc(bytes > 0 ? bytes : 1, 1);
  return a;
}

mxArray *mxhost_create_sparse(size_t rows, size_t cols, size_t nzmax) {
  const size_t dims[2] = {rows, cols};
  mxArray *a = make(mxhost_double, 2, dims, nzmax);
  a->sparse = true;
  return a;
}

mxArray *mxhost_create_text(const char *chars, size_t length) {
  const size_t dims[2] = {1, length};
  mxArray *a = make(mxhost_char, 2, dims, SIZE_MAX);
  auto *c = static_cast<mxChar *>(a->data);
  for (size_t i = 0; i < length; ++i) c[i] = static_cast<unsigned char>(chars[i]);
  return a;
}

void mxDestroyArray(mxArray *a) {
  if (a == nullptr) return;
  std::free(a->data);
  std::free(a->imag);
  std::free(a->copy);
  std::free(a->dims);
  std::free(a);
}

int mxhost_class(const mxArray *a) { return a->class_id; }
size_t mxhost_ndims(const mxArray *a) { return a->ndims; }
size_t mxhost_dim(const mxArray *a, size_t k) { return k < a->ndims ? a->dims[k] : 1; }

size_t mxhost_chars(const mxArray *a, char *out, size_t capacity) {
  const auto *c = static_cast<const mxChar *>(a->data);
  size_t k = 0;
  for (; k < a->numel && k < capacity; ++k) out[k] = static_cast<char>(c[k]);
  return a->numel;
}

// ---- the API ----

// A complex array is kept apart from what a MEX function is handed: as in
// Octave, mxGetData gives a copy of the real part (taken anew at each
// request), so what the function writes there never reaches the array.
void *mxGetData(const mxArray *a) {
  if (a->imag == nullptr || a->data == nullptr) return a->data;
  std::memcpy(a->copy, a->data, a->numel * a->element_size);
  return a->copy;
}

size_t mxGetNumberOfElements(const mxArray *a) { return a->numel; }

size_t mxGetElementSize(const mxArray *a) { return a->element_size; }

bool mxIsChar(const mxArray *a) { return a->class_id == mxhost_char; }

bool mxIsLogical(const mxArray *a) { return a->class_id == mxhost_logical; }

bool mxIsNumeric(const mxArray *a) { return a->class_id >= mxhost_double && a->class_id <= mxhost_uint64; }

bool mxIsSparse(const mxArray *a) { return a->sparse; }

bool mxIsComplex(const mxArray *a) { return a->imag != nullptr; }

mxClassID mxGetClassID(const mxArray *a) { return static_cast<mxClassID>(a->class_id); }

const char *mxGetClassName(const mxArray *a) {
  switch (a->class_id) {
    case mxhost_cell:
      return "cell";
    case mxhost_struct:
      return "struct";
    case mxhost_logical:
      return "logical";
    case mxhost_char:
      return "char";
    case mxhost_double:
      return "double";
    case mxhost_single:
      return "single";
    case mxhost_int8:
      return "int8";
    case mxhost_uint8:
      return "uint8";
    case mxhost_int16:
      return "int16";
    case mxhost_uint16:
      return "uint16";
    case mxhost_int32:
      return "int32";
    case mxhost_uint32:
      return "uint32";
    case mxhost_int64:
      return "int64";
    case mxhost_uint64:
      return "uint64";
    default:
      return "unknown";
  }
}

double mxGetScalar(const mxArray *a) {
  if (a->data == nullptr) return 0.0;
  const void *p = a->data;
  switch (a->class_id) {
    case mxhost_double:
      return *static_cast<const double *>(p);
    case mxhost_single:
      return *static_cast<const float *>(p);
    case mxhost_logical:
    case mxhost_uint8:
      return *static_cast<const uint8_t *>(p);
    case mxhost_int8:
      return *static_cast<const int8_t *>(p);
    case mxhost_char:
    case mxhost_uint16:
      return *static_cast<const uint16_t *>(p);
    case mxhost_int16:
      return *static_cast<const int16_t *>(p);
    case mxhost_int32:
      return *static_cast<const int32_t *>(p);
    case mxhost_uint32:
      return *static_cast<const uint32_t *>(p);
    case mxhost_int64:
      return static_cast<double>(*static_cast<const int64_t *>(p));
    case mxhost_uint64:
      return static_cast<double>(*static_cast<const uint64_t *>(p));
    default:
      return 0.0;
  }
}

// The 64-bit-size form (exported at v7.3): copies at most length-1
// characters and a NUL; 1 when the text did not fit or is not a char array.
int mxGetString(const mxArray *a, char *buffer, mwSize length) {
  if (a->class_id != mxhost_char) return 1;
  if (length == 0) return 1;
  const auto *c = static_cast<const mxChar *>(a->data);
  const size_t count = a->numel < length - 1 ? a->numel : length - 1;
  for (size_t i = 0; i < count; ++i) buffer[i] = c[i] < 256 ? static_cast<char>(c[i]) : '?';
  buffer[count] = '\0';
  return a->numel < length ? 0 : 1;
}

mxArray *mxCreateString(const char *text) { return mxhost_create_text(text, std::strlen(text)); }

mxArray *mxCreateDoubleScalar(double value) {
  mxArray *a = mxhost_create(mxhost_double, 1, 1);
  *static_cast<double *>(a->data) = value;
  return a;
}

// The 64-bit-size form (exported at v7.3).
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id, mxComplexity complexity) {
  return make(static_cast<int>(class_id), ndim, dims, SIZE_MAX);
}

// The same two forms by the names the Windows and macOS gateways call.
int mxGetString_730(const mxArray *a, char *buffer, mwSize length) { return mxGetString(a, buffer, length); }

mxArray *mxCreateNumericArray_730(mwSize ndim, const mwSize *dims, mxClassID class_id, mxComplexity complexity) {
  return mxCreateNumericArray(ndim, dims, class_id, complexity);
}

}  // extern "C"
