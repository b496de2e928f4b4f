#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace winhop::linux_host {

// The logic's modifier flags (keyboard/modifier_flags.h) as sway names them:
// shift is Shift, control Control, option Mod1 (Alt) and fn Mod4 (Super),
// as on X11; the other flags have no sway modifier.

// The sway modifier of one flag bit; 0 for a mask that is not exactly one
// flag sway has.
std::uint32_t swayModifierForFlag(std::uint64_t flag);
// Each flag of `flags` that sway has, together; the others are left out.
std::uint32_t swayModifiersForFlags(std::uint64_t flags);
std::uint64_t flagsForSwayModifiers(std::uint32_t modifiers);

// The role a binding of winhop's names in its nop text: the flags held,
// "fn", "fn-shift", "fn-control-option", always in that order; none for
// flags with no name.
std::optional<std::string> roleForFlags(std::uint64_t flags);
// The flags of a role that roleForFlags made; none for any other text.
std::optional<std::uint64_t> flagsForRole(std::string_view role);

// "Super+Shift+D", as the X11 host names chords: the person's names for the
// modifiers, then the key's label.
std::string chordDisplayName(std::uint64_t flags, std::string_view label);
// "Super", "Ctrl", "Alt", "Shift" for one flag bit, "" for another.
std::string flagDisplayName(std::uint64_t flag);

}  // namespace winhop::linux_host
