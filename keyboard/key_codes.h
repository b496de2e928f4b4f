/*
 * Names the macOS virtual key codes that the table in key_labels.cpp matches before the keyboard
 * layout is asked. The codes stand for key positions, not for characters, and are 64 bits wide
 * like the key code they are compared with.
 */
#pragma once

#include <cstdint>

namespace winhop::vk {

// Virtual key codes of the keys the program treats specially (US ANSI layout
// positions).
inline constexpr std::int64_t Return = 36;
inline constexpr std::int64_t Tab = 48;
inline constexpr std::int64_t Space = 49;
// Shares its label with ForwardDelete, so both keys shorten a key string in the same way.
inline constexpr std::int64_t Delete = 51;
inline constexpr std::int64_t Escape = 53;
inline constexpr std::int64_t KeypadEnter = 76;
// Function key codes do not follow the key numbers (F4 is 118, F5 is 96), so a range test cannot
// pick them out.
inline constexpr std::int64_t F5 = 96;
inline constexpr std::int64_t F6 = 97;
inline constexpr std::int64_t F7 = 98;
inline constexpr std::int64_t F3 = 99;
inline constexpr std::int64_t F8 = 100;
inline constexpr std::int64_t F9 = 101;
inline constexpr std::int64_t F11 = 103;
inline constexpr std::int64_t F10 = 109;
inline constexpr std::int64_t F12 = 111;
inline constexpr std::int64_t Home = 115;
inline constexpr std::int64_t PageUp = 116;
inline constexpr std::int64_t ForwardDelete = 117;
inline constexpr std::int64_t F4 = 118;
inline constexpr std::int64_t End = 119;
inline constexpr std::int64_t F2 = 120;
inline constexpr std::int64_t PageDown = 121;
inline constexpr std::int64_t F1 = 122;
inline constexpr std::int64_t LeftArrow = 123;
inline constexpr std::int64_t RightArrow = 124;
inline constexpr std::int64_t DownArrow = 125;
inline constexpr std::int64_t UpArrow = 126;

}  // namespace winhop::vk
