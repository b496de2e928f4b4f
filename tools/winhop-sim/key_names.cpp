/*
 * Translates the key names of a scenario into numeric key codes. A name is looked up in a fixed
 * table first, and only when it is not there is it tried as "code=" followed by decimal digits.
 * Whatever fits neither form gives nullopt, which leaves the wording of the error to the caller.
 */
#include "tools/winhop-sim/key_names.h"

#include <algorithm>
#include <charconv>

namespace winhop::scenario {
namespace {

struct KeyName {
    // Views of string literals, which stay valid for the whole run.
    std::string_view name;
    std::int64_t code;
};

// US ANSI positions.
constexpr KeyName kKeys[] = {
    {"a", 0},         {"s", 1},           {"d", 2},          {"f", 3},
    {"h", 4},         {"g", 5},           {"z", 6},          {"x", 7},
    {"c", 8},         {"v", 9},           {"b", 11},         {"q", 12},
    {"w", 13},        {"e", 14},          {"r", 15},         {"y", 16},
    {"t", 17},        {"1", 18},          {"2", 19},         {"3", 20},
    {"4", 21},        {"6", 22},          {"5", 23},         {"equal", 24},
    {"9", 25},        {"7", 26},          {"minus", 27},     {"8", 28},
    {"0", 29},        {"rightbracket", 30}, {"o", 31},       {"u", 32},
    {"leftbracket", 33}, {"i", 34},       {"p", 35},         {"return", 36},
    {"l", 37},        {"j", 38},          {"quote", 39},     {"k", 40},
    {"semicolon", 41}, {"backslash", 42}, {"comma", 43},     {"slash", 44},
    {"n", 45},        {"m", 46},          {"period", 47},    {"tab", 48},
    {"space", 49},    {"grave", 50},      {"delete", 51},    {"escape", 53},
    {"f17", 64},      {"enter", 76},      {"f18", 79},       {"f19", 80},
    {"f20", 90},      {"f5", 96},         {"f6", 97},        {"f7", 98},
    {"f3", 99},       {"f8", 100},        {"f9", 101},       {"f11", 103},
    {"f13", 105},     {"f16", 106},       {"f14", 107},      {"f10", 109},
    {"f12", 111},     {"f15", 113},       {"home", 115},     {"pageup", 116},
    {"forwarddelete", 117}, {"f4", 118},  {"end", 119},      {"f2", 120},
    {"pagedown", 121}, {"f1", 122},       {"left", 123},     {"right", 124},
    {"down", 125},    {"up", 126},
};

constexpr std::string_view kCodePrefix = "code=";

}  // namespace

std::optional<std::int64_t> virtualKeyCode(std::string_view name) {
    // The comparison is exact, so "a" is found and "A" is not.
    for (const KeyName& key : kKeys)
        if (key.name == name) return key.code;
    // substr cuts the count to the name's length, so a name shorter than the prefix just compares
    // unequal.
    if (name.substr(0, kCodePrefix.size()) != kCodePrefix) return std::nullopt;
    // The event's key code field is a signed 64-bit integer; the labels take
    // its whole value first, so every value it can hold is a key code here.
    const std::string_view digits = name.substr(kCodePrefix.size());
    // from_chars alone would take a minus sign, so "code=-5" is turned away here. The empty case
    // needs its own test because all_of holds for an empty range.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    std::int64_t code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // Catches overflow: "code=9223372036854775807" is accepted, one more is out of range and gives
    // nullopt.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return code;
}

}  // namespace winhop::scenario
