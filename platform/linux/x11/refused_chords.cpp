/*
 * Spells modifier states and key labels as names such as "Super+Shift+D", and turns a list of held
 * chords into one line for the person. chordName does the spelling, and modifierName gets its
 * answer by calling it with an empty label. refusedChordsLine sorts its own copy of the chords,
 * names them, drops repeats and works out how many names may be shown, then leaves the wording to
 * heldChordsLine.
 */
#include "platform/linux/x11/refused_chords.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <set>
#include <tuple>

#include "platform/linux/common/held_chords.h"

namespace winhop::linux_host {
namespace {

// Names beyond the letters and digits shown without --verbose.
constexpr std::size_t kNamesShown = 10;

struct NamedKey {
    std::uint8_t keycode;
    const char* name;
};
// By X keycode (evdev code + 8).
constexpr std::array<NamedKey, 22> kNamedKeys{{
    {63, "KP_Multiply"}, {79, "KP_7"},      {80, "KP_8"},        {81, "KP_9"},  {82, "KP_Subtract"},
    {83, "KP_4"},        {84, "KP_5"},      {85, "KP_6"},        {86, "KP_Add"}, {87, "KP_1"},
    {88, "KP_2"},        {89, "KP_3"},      {90, "KP_0"},        {91, "KP_Decimal"},
    {104, "KP_Enter"},   {106, "KP_Divide"}, {125, "KP_Equal"},
    {110, "Home"},       {112, "Page_Up"},   {115, "End"},        {117, "Page_Down"}, {119, "Delete"},
}};

// Letters, digits, any other key, the keypad's.
int rankOf(const std::string& key) {
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return 0;
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return 1;
    if (key.rfind("KP_", 0) == 0) return 3;
    return 2;
}

}  // namespace

std::string chordName(std::uint16_t state, const std::string& keyLabel, const XModifiers& m) {
    std::string name;
    auto add = [&](std::uint16_t bit, const char* part) {
        // A role with no modifier has a zero bit and is skipped. A bit is cleared once named, so
        // two roles on one bit give a single name and the Mod loop does not name it again.
        if (bit && (state & bit)) {
            name += part;
            name += '+';
            state = static_cast<std::uint16_t>(state & ~bit);
        }
    };
    add(m.fn, "Super");
    add(m.control, "Ctrl");
    add(m.option, "Alt");
    add(m.shift, "Shift");
    state = static_cast<std::uint16_t>(state & ~(m.lock | m.numLock));
    // In the X protocol bits 3 to 7 are Mod1 to Mod5: a leftover 0x20 is bit 5 and gives "Mod3+".
    for (int bit = 3; bit < 8; ++bit)
        if (state & (1u << bit)) name += "Mod" + std::to_string(bit - 2) + "+";
    return name + keyLabel;
}

std::string modifierName(std::uint16_t bit, const XModifiers& m) {
    const std::string name = chordName(bit, "", m);
    return name.empty() ? name : name.substr(0, name.size() - 1);
}

std::optional<std::string> distinctKeyName(std::uint8_t keycode) {
    for (const NamedKey& key : kNamedKeys)
        if (key.keycode == keycode) return std::string(key.name);
    return std::nullopt;
}

std::string refusedChordsLine(std::vector<HeldChord> chords, const XModifiers& m, const std::string& typeName,
                              const std::string& holder, bool full) {
    const auto locks = static_cast<std::uint16_t>(m.lock | m.numLock);
    auto order = [&](const HeldChord& c) {
        // Without the locks, a chord found under Num Lock counts no extra modifier and sorts
        // beside its plain twin.
        const auto state = static_cast<std::uint16_t>(c.state & ~locks);
        // By length, then by name: F2 before F10.
        return std::make_tuple(rankOf(c.key), std::bitset<16>(state).count(), c.key.size(), c.key, state);
    };
    std::sort(chords.begin(), chords.end(),
              [&](const HeldChord& a, const HeldChord& b) { return order(a) < order(b); });
    // The same chord found in several lock states is told once.
    std::vector<std::string> names;
    std::size_t keyStringKeys = 0;
    std::set<std::string> seen;
    for (const HeldChord& c : chords) {
        std::string name = chordName(c.state, c.key, m);
        if (!seen.insert(name).second) continue;
        // Counted after the duplicate check, so that it counts names and not lock states.
        if (rankOf(c.key) <= 1) ++keyStringKeys;
        names.push_back(std::move(name));
    }
    // Letters and digits sort first, so cutting the list at this length keeps all of them: 4 of
    // them among 24 names give min(24, 4 + 10) = 14 shown.
    const std::size_t shown = full ? names.size() : std::min(names.size(), keyStringKeys + kNamesShown);
    return heldChordsLine(names, typeName, "other programs" + (holder.empty() ? "" : " (" + holder + ")"),
                          shown);
}

}  // namespace winhop::linux_host
