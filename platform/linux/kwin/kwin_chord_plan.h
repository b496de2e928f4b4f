#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/english_layout.h"

namespace winhop::linux_host {

// One of winhop's kglobalaccel shortcuts: the action's name in winhop's
// component ("chord-800000-0": the flags in hex, the virtual key), what it
// stands for, the key as Qt codes it (modifiers | key, what kglobalaccel
// stores) and the name a person reads ("Super+A").
struct KWinChord {
    std::string action;
    std::uint64_t flags = 0;
    std::int64_t virtualKey = 0;
    int qtKey = 0;
    std::string display;
    friend bool operator==(const KWinChord&, const KWinChord&) = default;
};
// By action name.
using KWinChordSet = std::map<std::string, KWinChord>;

std::string kwinChordAction(std::uint64_t flags, std::int64_t virtualKey);
// The flags and virtual key of an action kwinChordAction named; none for any
// other name.
std::optional<std::pair<std::uint64_t, std::int64_t>> parseKWinChordAction(const std::string& name);

// Qt's code for a key without modifiers, by its US character (`character`,
// from the English layout) or, for keys that type none, by the virtual key;
// 0 for a key kglobalaccel cannot name apart (the keypad's, which Qt codes as
// the main keys with a modifier KWin leaves out of global shortcuts).
int qtKeyForVirtualKey(std::int64_t virtualKey, std::optional<char16_t> character);
// Qt's modifier bits for the logic's flags: fn is Meta (Super), then Shift,
// Control and Alt; other flags have none.
int qtModifiersForFlags(std::uint64_t flags);
// "Super+Shift+A", modifiers in the order the X11 host names them.
std::string kwinChordName(std::uint64_t flags, const std::string& label);

struct KWinChordRequest {
    std::uint64_t typeModifier = 0;  // one flag; without a Qt modifier for it nothing is taken
    std::uint64_t setModifiers = 0;
    // Only keys the logic swallows are taken: KWin gives no key back.
    std::function<bool(std::uint64_t flags, std::int64_t virtualKey)> swallows;
};

// The chords for the type modifier alone and with each combination of the
// set modifiers, for every key with a label and a Qt code that the logic
// swallows there.
KWinChordSet planKWinChords(EnglishLayout& layout, const KWinChordRequest& request);

}  // namespace winhop::linux_host
