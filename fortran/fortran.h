// Pieces shared by the Fortran entry points. Internal to the library.
//
// Every routine a Fortran program calls has two entry forms: the f77 entry
// takes each number, fixed-point array, work array and reciprocal table as
// the address of its words, the f90 entry as the address of a cell (one
// 64-bit word holding that address). Both take every scalar by reference.
// Each form has two exported names, with one and with two trailing
// underscores, for the two naming conventions of Fortran compilers; the
// second name is an alias of the first.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernels/settings/flavour.h"
#include "lumval.h"

// Exports `name` as a second name of the entry `target` (already defined in
// the same source). params and args are the entry's parameter list and the
// same names as an argument list; they serve the forwarding fallback of
// object formats without symbol aliases.
#if defined(__ELF__)
#define LUMVAL_FORTRAN_ALIAS(name, target, params, args) \
  extern "C" LUMVAL_API decltype(target) name __attribute__((alias(#target)));
#elif defined(_WIN32)  // the alias takes over what the compiler found of its target
#define LUMVAL_FORTRAN_ALIAS(name, target, params, args) \
  extern "C" LUMVAL_API decltype(target) name __attribute__((alias(#target), copy(target)));
#else
#define LUMVAL_FORTRAN_ALIAS(name, target, params, args) \
  extern "C" LUMVAL_API decltype(::lumval::fortran::result_of(target)) name params { return target args; }
#endif

namespace lumval::fortran {

// The result type of a routine, so that an entry returns exactly what the
// routine it leads to returns.
template <typename R, typename... A>
R result_of(R (*)(A...));

// A precision or row width passed by reference to an entry outside the
// arithmetic core: read at the width the native routines take it (the
// Windows flavour reads a signed 32-bit integer and nothing beyond it).
inline std::int64_t load_outer(const std::int64_t *p) {
  if constexpr (flavour_windows) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return *p;
  }
}

// The Fortran intrinsics of the number type, in the argument order of their
// entries. They work on the words alone: no rounding, no scratch.
void float_fabs(std::uint64_t *r, const std::uint64_t *x, std::int64_t n);
void float_sign(std::uint64_t *r, const std::uint64_t *a, const std::uint64_t *b, std::int64_t n);
void float_exponent(std::int64_t *e, const std::uint64_t *x);
void float_fraction(std::uint64_t *r, const std::uint64_t *x, std::int64_t n);
void float_nearest(std::uint64_t *r, const std::uint64_t *x, const std::uint64_t *s, std::int64_t n);
void float_set_exponent(std::uint64_t *r, const std::uint64_t *x, std::int64_t i, std::int64_t n);

}  // namespace lumval::fortran
