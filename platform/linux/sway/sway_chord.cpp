/*
 * Gives modifier masks, key names and keycodes one spelling, so that two chords can be compared as
 * plain values. Names go to bits through one table and bits back to names in a fixed order, while
 * xkbcommon settles how a keysym is written. The command builders and the configuration parser
 * both rely on these spellings, so a change here touches both.
 */
#include "platform/linux/sway/sway_chord.h"

#include <strings.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace winhop::linux_host {
namespace {

struct ModifierName {
    const char* name;
    std::uint32_t bit;
};

// sway's own table (sway/input/keyboard.c); the first name of each bit is
// the one it prints.
constexpr std::array<ModifierName, 11> kModifierNames = {{
    {"Shift", sway_modifier::Shift},
    {"Lock", sway_modifier::Lock},
    {"Control", sway_modifier::Control},
    {"Ctrl", sway_modifier::Control},
    {"Mod1", sway_modifier::Mod1},
    {"Alt", sway_modifier::Mod1},
    {"Mod2", sway_modifier::Mod2},
    {"Mod3", sway_modifier::Mod3},
    {"Mod4", sway_modifier::Mod4},
    {"Super", sway_modifier::Mod4},
    {"Mod5", sway_modifier::Mod5},
}};

}  // namespace

std::uint32_t swayModifierFromName(std::string_view name) {
    for (const ModifierName& modifier : kModifierNames) {
        const std::string_view known = modifier.name;
        // The view need not end in a NUL, so the sizes are compared first: this bounds strncasecmp
        // and keeps "Mod" from matching "Mod1".
        if (known.size() == name.size() && strncasecmp(known.data(), name.data(), name.size()) == 0)
            return modifier.bit;
    }
    return 0;
}

std::string swayModifierNames(std::uint32_t modifiers) {
    // The fixed order gives a mask one text: 0x41 gives "Mod4+Shift". A bit not listed is dropped
    // silently, which is why the command builders refuse such masks beforehand.
    static constexpr std::array<std::pair<const char*, std::uint32_t>, 8> kOrder = {{
        {"Mod4", sway_modifier::Mod4},
        {"Shift", sway_modifier::Shift},
        {"Control", sway_modifier::Control},
        {"Mod1", sway_modifier::Mod1},
        {"Mod2", sway_modifier::Mod2},
        {"Mod3", sway_modifier::Mod3},
        {"Mod5", sway_modifier::Mod5},
        {"Lock", sway_modifier::Lock},
    }};
    std::string out;
    for (const auto& [name, bit] : kOrder) {
        if (!(modifiers & bit)) continue;
        if (!out.empty()) out += '+';
        out += name;
    }
    return out;
}

std::optional<std::string> canonicalKeysymName(std::string_view name) {
    if (name.empty() || name.size() > 64) return std::nullopt;
    const std::string terminated(name);
    const xkb_keysym_t keysym =
        xkb_keysym_from_name(terminated.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    char spelt[64];
    const int length = xkb_keysym_get_name(keysym, spelt, sizeof spelt);
    // The length leaves out the NUL and can exceed the buffer when the name was cut, so only a
    // whole name gets through.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof spelt) return std::nullopt;
    return std::string(spelt, static_cast<std::size_t>(length));
}

std::string SwayChord::text() const {
    std::string out = swayModifierNames(modifiers);
    if (!out.empty()) out += '+';
    return out + key;
}

SwayChord keysymChord(std::uint32_t modifiers, std::string keysymName) {
    return {modifiers, false, std::move(keysymName)};
}

SwayChord keycodeChord(std::uint32_t modifiers, std::uint32_t keycode) {
    return {modifiers, true, std::to_string(keycode)};
}

}  // namespace winhop::linux_host
