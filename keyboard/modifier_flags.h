#pragma once

#include <cstdint>

namespace winhop {

// Modifier bits of an event's flags.
inline constexpr std::uint64_t kFlagAlphaShift = 0x10000;   // caps lock
inline constexpr std::uint64_t kFlagShift = 0x20000;
inline constexpr std::uint64_t kFlagControl = 0x40000;
inline constexpr std::uint64_t kFlagAlternate = 0x80000;    // option
inline constexpr std::uint64_t kFlagCommand = 0x100000;
inline constexpr std::uint64_t kFlagSecondaryFn = 0x800000;  // fn

}  // namespace winhop
