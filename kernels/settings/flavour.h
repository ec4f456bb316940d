// The one build setting that selects the platform flavour of the library.
//
// The Linux behaviour is the default. The macOS and Windows flavours differ in
// a few documented details (special-operand tests of the products, the order
// of the special tests of the division, 32-bit integer arguments outside the
// arithmetic core, the product kernel of the array multiplication, the
// first-nonzero search of the array division, the 32-bit guard words of the
// elementary functions and the 15-bit draws of rand). Code asks `flavour` with
// `if constexpr`; nothing else in the sources tests the platform.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#ifndef LUMVAL_FLAVOUR
#define LUMVAL_FLAVOUR 0
#endif

namespace lumval {

enum class Flavour { linux_ = 0, macos = 1, windows = 2 };

inline constexpr Flavour flavour = static_cast<Flavour>(LUMVAL_FLAVOUR);
inline constexpr bool flavour_linux = flavour == Flavour::linux_;
inline constexpr bool flavour_macos = flavour == Flavour::macos;
inline constexpr bool flavour_windows = flavour == Flavour::windows;

// The integer width of precision and integer arguments outside the
// arithmetic core: the platform's `long`, 32 bits on Windows (LLP64) and 64
// bits on Linux and macOS (LP64). A build for the platform of its flavour
// takes `long` itself; a Windows-flavour build on another platform (for its
// tests) takes a 32-bit integer in its place.
inline constexpr bool long_is_32_bits = sizeof(long) == 4;
using outer_long = std::conditional_t<flavour_windows == long_is_32_bits, long,
                                      std::conditional_t<flavour_windows, std::int32_t, std::int64_t>>;
static_assert(sizeof(outer_long) == (flavour_windows ? 4 : 8));
#if defined(_WIN32)
static_assert(flavour_windows, "a Windows build takes the Windows flavour");
static_assert(std::is_same_v<outer_long, long> && RAND_MAX == 0x7FFF);
#elif defined(__linux__) || defined(__APPLE__)
static_assert(flavour_windows || (std::is_same_v<outer_long, long> && RAND_MAX == 0x7FFFFFFF));
#endif

// Precision and integer arguments outside the arithmetic core: the Windows
// flavour reads only their low 32 bits, as signed values.
template <typename T>
constexpr T outer_int(T v) {
  return static_cast<T>(static_cast<outer_long>(v));
}

// The guard word as the elementary functions return it: the Windows flavour
// hands back only its high 32 bits.
constexpr std::uint64_t outer_guard(std::uint64_t g) {
  if constexpr (flavour_windows) return g >> 32;
  return g;
}

// The largest draw of the C library's rand(): 32767 on Windows, 2^31 - 1 on
// Linux and macOS.
inline constexpr int flavour_rand_max = flavour_windows ? 0x7FFF : 0x7FFFFFFF;

// A draw of the C library's rand(): the Windows flavour's generator yields
// values below 2^15 (on Windows itself rand() gives no more), the others
// below 2^31.
constexpr std::uint64_t outer_rand(int v) {
  return static_cast<std::uint64_t>(v) & static_cast<std::uint64_t>(flavour_rand_max);
}

}  // namespace lumval
