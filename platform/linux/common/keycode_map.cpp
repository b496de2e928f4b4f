#include "platform/linux/common/keycode_map.h"

#include <array>

namespace winhop::linux_host {
namespace {

struct KeyPair {
    std::uint8_t evdev;
    std::uint8_t virtualKey;
};

// By evdev code (linux/input-event-codes.h), the virtual key code of the key
// at the same place on a US ANSI keyboard.
constexpr std::array<KeyPair, 101> kKeys{{
    {1, 53},    // Escape
    {2, 18},    {3, 19},   {4, 20},   {5, 21},   {6, 23},   {7, 22},   {8, 26},
    {9, 28},    {10, 25},  {11, 29},  // 1 .. 9, 0
    {12, 27},   {13, 24},  // minus, equal
    {14, 51},   {15, 48},  // backspace, tab
    {16, 12},   {17, 13},  {18, 14},  {19, 15},  {20, 17},  {21, 16},  {22, 32},
    {23, 34},   {24, 31},  {25, 35},  // q .. p
    {26, 33},   {27, 30},  {28, 36},  // [ ] return
    {30, 0},    {31, 1},   {32, 2},   {33, 3},   {34, 5},   {35, 4},   {36, 38},
    {37, 40},   {38, 37},  // a .. l
    {39, 41},   {40, 39},  {41, 50},  {43, 42},  // ; ' ` backslash
    {44, 6},    {45, 7},   {46, 8},   {47, 9},   {48, 11},  {49, 45},  {50, 46},  // z .. m
    {51, 43},   {52, 47},  {53, 44},  // , . /
    {55, 67},   // keypad *
    {57, 49},   // space
    {59, 122},  {60, 120}, {61, 99},  {62, 118}, {63, 96},  {64, 97},  {65, 98},
    {66, 100},  {67, 101}, {68, 109},  // F1 .. F10
    {69, 71},   // Num Lock, where the Mac keypad has Clear
    {71, 89},   {72, 91},  {73, 92},  {74, 78},  {75, 86},  {76, 87},  {77, 88},
    {78, 69},   {79, 83},  {80, 84},  {81, 85},  {82, 82},  {83, 65},  // keypad
    {86, 10},   // the ISO key beside left shift
    {87, 103},  {88, 111},  // F11, F12
    {96, 76},   {98, 75},  // keypad enter, keypad /
    {102, 115}, {103, 126}, {104, 116}, {105, 123}, {106, 124}, {107, 119}, {108, 125},
    {109, 121}, // home up pageup left right end down pagedown
    {110, 114}, {111, 117},  // insert (the Mac's help), delete
    {117, 81},  // keypad =
    {183, 105}, {184, 107}, {185, 113}, {186, 106}, {187, 64},  {188, 79},  {189, 80},
    {190, 90},  // F13 .. F20
}};

constexpr std::uint32_t kEvdevOffset = 8;

}  // namespace

std::optional<std::int64_t> virtualKeyForXkbKeycode(std::uint32_t xkbKeycode) {
    if (xkbKeycode < kEvdevOffset) return std::nullopt;
    const std::uint32_t evdev = xkbKeycode - kEvdevOffset;
    for (const KeyPair& key : kKeys)
        if (key.evdev == evdev) return key.virtualKey;
    return std::nullopt;
}

std::optional<std::uint32_t> xkbKeycodeForVirtualKey(std::int64_t virtualKey) {
    for (const KeyPair& key : kKeys)
        if (key.virtualKey == virtualKey) return static_cast<std::uint32_t>(key.evdev + kEvdevOffset);
    return std::nullopt;
}

}  // namespace winhop::linux_host
