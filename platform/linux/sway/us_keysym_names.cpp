/*
 * Builds a fixed US keymap with xkbcommon once, in the constructor, and answers name lookups from
 * it. When the context or keymap cannot be made, keymap_ stays null and lookups give none.
 */
#include "platform/linux/sway/us_keysym_names.h"

#include <xkbcommon/xkbcommon.h>

namespace winhop::linux_host {

UsKeysymNames::UsKeysymNames() {
    // Keeps the user's XKB_DEFAULT_ variables from altering the keymap.
    context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context_) return;
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

UsKeysymNames::~UsKeysymNames() {
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

std::optional<std::string> UsKeysymNames::name(std::uint32_t keycode) const {
    if (!keymap_ || keycode < xkb_keymap_min_keycode(keymap_) ||
        keycode > xkb_keymap_max_keycode(keymap_))
        return std::nullopt;
    const xkb_keysym_t* symbols = nullptr;
    // Layout 0, level 0 is the key without Shift.
    const int count = xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, 0, &symbols);
    if (count != 1 || symbols[0] == XKB_KEY_NoSymbol) return std::nullopt;
    char spelt[64];
    const int length = xkb_keysym_get_name(symbols[0], spelt, sizeof spelt);
    // xkbcommon returns the full length even when it truncates, so 64 or more means the name did
    // not fit.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof spelt) return std::nullopt;
    return std::string(spelt, static_cast<std::size_t>(length));
}

}  // namespace winhop::linux_host
