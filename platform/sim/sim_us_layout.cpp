/*
 * Answers which character a key code types from a table built at compile time, so a lookup is a
 * bounds check and an array read.
 */
#include "platform/sim/sim_us_layout.h"

#include <array>

namespace winhop::sim {
namespace {

// Indexed by virtual key code; 0 where the key types no character.
constexpr std::array<char16_t, 128> kUsAnsi = [] {
    std::array<char16_t, 128> t{};
    const char* letters = "asdfhgzxcv";  // codes 0..9
    for (int i = 0; i < 10; ++i) t[i] = letters[i];
    t[11] = 'b'; t[12] = 'q'; t[13] = 'w'; t[14] = 'e'; t[15] = 'r';
    t[16] = 'y'; t[17] = 't'; t[18] = '1'; t[19] = '2'; t[20] = '3';
    t[21] = '4'; t[22] = '6'; t[23] = '5'; t[24] = '='; t[25] = '9';
    t[26] = '7'; t[27] = '-'; t[28] = '8'; t[29] = '0'; t[30] = ']';
    t[31] = 'o'; t[32] = 'u'; t[33] = '['; t[34] = 'i'; t[35] = 'p';
    t[36] = '\r'; t[37] = 'l'; t[38] = 'j'; t[39] = '\''; t[40] = 'k';
    t[41] = ';'; t[42] = '\\'; t[43] = ','; t[44] = '/'; t[45] = 'n';
    t[46] = 'm'; t[47] = '.'; t[48] = '\t'; t[49] = ' '; t[50] = '`';
    t[51] = 0x08; t[53] = 0x1B;
    // Keypad.
    t[65] = '.'; t[67] = '*'; t[69] = '+'; t[75] = '/'; t[76] = 0x03;
    t[78] = '-'; t[81] = '=';
    const char* keypadDigits = "01234567";  // codes 82..89
    // Code 84 gets keypadDigits[2], '2'. Digits 8 and 9 are set separately because code 90 lies
    // between and stays 0.
    for (int i = 0; i < 8; ++i) t[82 + i] = keypadDigits[i];
    t[91] = '8'; t[92] = '9';
    return t;
}();

}  // namespace

std::optional<char16_t> SimUsLayout::characterForKey(std::uint16_t code) {
    // The size test must come first, or a code of 128 or more would read past the table. Code 52
    // is in range but holds 0, so it also gives nullopt.
    if (code >= kUsAnsi.size() || kUsAnsi[code] == 0) return std::nullopt;
    return kUsAnsi[code];
}

}  // namespace winhop::sim
