#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace winhop::linux_host {

// sway's modifier bits (wlroots' numbering), as its bindings and binding
// events name them.
namespace sway_modifier {
inline constexpr std::uint32_t Shift = 1u << 0;
inline constexpr std::uint32_t Lock = 1u << 1;
inline constexpr std::uint32_t Control = 1u << 2;
inline constexpr std::uint32_t Mod1 = 1u << 3;  // Alt
inline constexpr std::uint32_t Mod2 = 1u << 4;  // Num Lock
inline constexpr std::uint32_t Mod3 = 1u << 5;
inline constexpr std::uint32_t Mod4 = 1u << 6;  // Super, the logo key
inline constexpr std::uint32_t Mod5 = 1u << 7;
}  // namespace sway_modifier

// The bit of a modifier name as sway reads it, in any case: Shift, Lock,
// Control or Ctrl, Mod1 or Alt, Mod2, Mod3, Mod4 or Super, Mod5. 0 for any
// other word.
std::uint32_t swayModifierFromName(std::string_view name);
// "Mod4+Shift", the names sway itself prints, Mod4 first; "" for none.
std::string swayModifierNames(std::uint32_t modifiers);

// The keysym a name stands for, spelt as xkbcommon spells it ("Q" and "q"
// are "q", "return" is "Return"), matched without case as sway matches a
// bindsym; none when there is no such keysym.
std::optional<std::string> canonicalKeysymName(std::string_view name);

// A key with modifiers, as a binding names it: a keysym (bindsym) or a
// keycode (bindcode, in xkb's numbering: evdev + 8, as X numbers keys).
struct SwayChord {
    std::uint32_t modifiers = 0;
    bool keycode = false;
    // The canonical keysym name, or the keycode in decimal. A binding of
    // several keys has them joined by '+', sorted.
    std::string key;

    friend bool operator==(const SwayChord&, const SwayChord&) = default;
    // As sway reads it: "Mod4+Shift+a", "Mod4+38".
    std::string text() const;
};

SwayChord keysymChord(std::uint32_t modifiers, std::string keysymName);
SwayChord keycodeChord(std::uint32_t modifiers, std::uint32_t keycode);

}  // namespace winhop::linux_host
