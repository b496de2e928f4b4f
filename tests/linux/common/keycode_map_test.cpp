/*
 * Checks the lookup between X keycodes and virtual key codes in both directions, where nullopt
 * means no counterpart. Known pairs pin the numbers, a list of codes must stay unmapped, and a
 * walk over the 256 keycodes looks for collisions. A code that gains a mapping has to leave the
 * unmapped list, or that test fails.
 */
#include "platform/linux/common/keycode_map.h"

#include <gtest/gtest.h>

#include <set>

namespace winhop::linux_host {
namespace {

// X keycodes of the evdev rules (evdev code + 8) and the virtual key code of
// the same physical key.
TEST(KeycodeMap, KeysMapByPhysicalPosition) {
    // X keycode 38 is evdev code 30, the A position on a US layout: it must give 0, and 0 must
    // give 38 back.
    const std::pair<int, std::int64_t> cases[] = {
        {38, 0},    {39, 1},    {40, 2},    {41, 3},    {43, 4},    {42, 5},   {52, 6},
        {53, 7},    {54, 8},    {55, 9},    {56, 11},   {24, 12},   {25, 13},  {26, 14},
        {27, 15},   {29, 16},   {28, 17},   {10, 18},   {11, 19},   {12, 20},  {13, 21},
        {15, 22},   {14, 23},   {21, 24},   {18, 25},   {16, 26},   {20, 27},  {17, 28},
        {19, 29},   {35, 30},   {32, 31},   {30, 32},   {34, 33},   {31, 34},  {33, 35},
        {36, 36},   {46, 37},   {44, 38},   {48, 39},   {45, 40},   {47, 41},  {51, 42},
        {59, 43},   {61, 44},   {57, 45},   {58, 46},   {60, 47},   {23, 48},  {65, 49},
        {49, 50},   {22, 51},   {9, 53},    {104, 76},  {71, 96},   {72, 97},  {73, 98},
        {69, 99},   {74, 100},  {75, 101},  {95, 103},  {191, 105}, {76, 109}, {96, 111},
        {110, 115}, {112, 116}, {119, 117}, {70, 118},  {115, 119}, {68, 120}, {117, 121},
        {67, 122},  {113, 123}, {114, 124}, {116, 125}, {111, 126}, {91, 65},  {63, 67},
        {86, 69},   {106, 75},  {82, 78},   {125, 81},  {90, 82},   {87, 83},  {88, 84},
        {89, 85},   {83, 86},   {84, 87},   {85, 88},   {79, 89},   {80, 91},  {81, 92},
    };
    for (const auto& [x, virtualKey] : cases) {
        EXPECT_EQ(virtualKeyForXkbKeycode(static_cast<std::uint8_t>(x)), virtualKey) << "X keycode " << x;
        EXPECT_EQ(xkbKeycodeForVirtualKey(virtualKey), x) << "virtual key " << virtualKey;
    }
}

TEST(KeycodeMap, ModifiersMediaKeysAndUnknownCodesHaveNoVirtualKey) {
    // Shift, control, alt, Super, caps lock; mute and volume; below the first
    // keycode; past the table.
    for (int x : {50, 62, 37, 105, 64, 108, 133, 134, 66, 121, 122, 123, 0, 7, 255})
        EXPECT_EQ(virtualKeyForXkbKeycode(static_cast<std::uint8_t>(x)), std::nullopt) << x;
    // The way back takes a 64-bit code, so -1 and 1010 check that values outside the table's range
    // give nullopt too.
    for (std::int64_t virtualKey : {-1, 10 + 1000, 54, 55, 56, 57, 58, 59, 63, 127})
        EXPECT_EQ(xkbKeycodeForVirtualKey(virtualKey), std::nullopt) << virtualKey;
}

TEST(KeycodeMap, TheMappingIsOneToOne) {
    std::set<std::int64_t> seen;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int x = 0; x < 256; ++x) {
        const auto virtualKey = virtualKeyForXkbKeycode(static_cast<std::uint8_t>(x));
        if (!virtualKey) continue;
        // insert reports false for a value already in the set, which means an earlier keycode gave
        // the same virtual key.
        EXPECT_TRUE(seen.insert(*virtualKey).second) << "two keys give " << *virtualKey;
        EXPECT_EQ(xkbKeycodeForVirtualKey(*virtualKey), x);
    }
}

}  // namespace
}  // namespace winhop::linux_host
