#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xkb_context;
struct xkb_keymap;

namespace winhop::linux_host {

// The keysym names a US keyboard gives its keys with no modifier held, from
// xkbcommon (evdev rules, pc105): what a `bindsym --to-code` names for a
// physical key, the way the logic's virtual key codes name keys by place.
// Keycodes are xkb's, as X numbers them (evdev + 8): keycode_map.h turns the
// logic's virtual key codes into them.
class UsKeysymNames {
public:
    UsKeysymNames();
    ~UsKeysymNames();
    UsKeysymNames(const UsKeysymNames&) = delete;
    UsKeysymNames& operator=(const UsKeysymNames&) = delete;

    // False when xkbcommon could not build the keymap (no keyboard data).
    bool ready() const { return keymap_ != nullptr; }
    // "a", "1", "F1", "Up", "BackSpace", "bracketleft"; none for a keycode
    // the keymap has no symbol on.
    std::optional<std::string> name(std::uint32_t keycode) const;

private:
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};

}  // namespace winhop::linux_host
