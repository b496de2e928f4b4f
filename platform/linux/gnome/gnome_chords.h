#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "keyboard/english_layout.h"

namespace winhop::linux_host {

// Clutter's modifier masks, as the shell reports a key's state.
namespace clutter_mask {
inline constexpr std::uint32_t Shift = 1u << 0;
inline constexpr std::uint32_t Lock = 1u << 1;
inline constexpr std::uint32_t Control = 1u << 2;
inline constexpr std::uint32_t Mod1 = 1u << 3;  // Alt
inline constexpr std::uint32_t Mod4 = 1u << 6;  // Super, as the keymap maps it
inline constexpr std::uint32_t Super = 1u << 26;
}  // namespace clutter_mask

// The logic's flags (keyboard/modifier_flags.h) of a Clutter state: shift,
// control, option for Alt and fn for Super, as on X11. Caps Lock and the
// rest are left out.
std::uint64_t flagsForClutterState(std::uint32_t state);
// The Clutter mask that holds a flag's modifier (Super: both of its bits).
std::uint32_t clutterMaskForFlags(std::uint64_t flags);

// One chord winhop asks the shell for: "<Super><Shift>0x26" names the key
// by its xkb keycode, as the logic names keys by place, whatever layout the
// person has; "Super+Shift+A" is how it is told.
struct GnomeChord {
    std::uint64_t flags = 0;
    std::int64_t virtualKey = 0;
    std::string accelerator;
    std::string displayName;
    std::u16string label;  // the logic's, as key strings are made of
    friend bool operator==(const GnomeChord&, const GnomeChord&) = default;
};

// "<Super><Control><Alt><Shift>0x26": none of the flags the shell has no
// modifier for, 0 when `flags` holds one.
std::string acceleratorFor(std::uint64_t flags, std::uint32_t xkbKeycode);
// "Super+Ctrl+Alt+Shift+A", as the X11 host names chords.
std::string chordDisplayName(std::uint64_t flags, const std::string& label);

struct GnomeChordRequest {
    std::uint64_t typeModifier = 0;  // one flag, else nothing is asked for
    std::uint64_t setModifiers = 0;
    // Only a key the logic swallows is taken: the shell cannot give one back.
    std::function<bool(std::uint64_t flags, std::int64_t virtualKey)> swallows;
};

// For every key with a label and the type modifier alone or with each
// combination of the set modifiers: the chords the logic swallows, in the
// order of the modifiers, then of the keys' virtual key codes.
std::vector<GnomeChord> planGnomeChords(EnglishLayout& layout, const GnomeChordRequest& request);

}  // namespace winhop::linux_host
