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

#ifndef LUMVAL_FLAVOUR
#define LUMVAL_FLAVOUR 0
#endif

namespace lumval {

enum class Flavour { linux_ = 0, macos = 1, windows = 2 };

inline constexpr Flavour flavour = static_cast<Flavour>(LUMVAL_FLAVOUR);
inline constexpr bool flavour_linux = flavour == Flavour::linux_;
inline constexpr bool flavour_macos = flavour == Flavour::macos;
inline constexpr bool flavour_windows = flavour == Flavour::windows;

// Precision and integer arguments outside the arithmetic core: the Windows
// flavour reads only their low 32 bits, as signed values.
template <typename T>
constexpr T outer_int(T v) {
  if constexpr (flavour_windows) return static_cast<T>(static_cast<int32_t>(v));
  return v;
}

// The guard word as the elementary functions return it: the Windows flavour
// hands back only its high 32 bits.
constexpr std::uint64_t outer_guard(std::uint64_t g) {
  if constexpr (flavour_windows) return g >> 32;
  return g;
}

// A draw of the C library's rand(): the Windows flavour's generator yields
// values below 2^15, the others below 2^31.
constexpr std::uint64_t outer_rand(int v) {
  if constexpr (flavour_windows) return static_cast<std::uint64_t>(v) & 0x7FFF;
  return static_cast<std::uint64_t>(v);
}

}  // namespace lumval
