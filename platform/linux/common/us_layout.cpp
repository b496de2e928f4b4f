/*
 * Turns virtual key codes into the characters of a fixed US keymap. The constructor builds the
 * context, then the keymap from it, then the Num Lock mask; when either object can't be made, the
 * keymap stays null and every lookup returns nothing.
 */
#include "platform/linux/common/us_layout.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/linux/common/keycode_map.h"

namespace winhop::linux_host {

UsLayout::UsLayout() {
    // The person's own XKB_DEFAULT_* settings must not change the layout.
    context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context_) return;
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_) return;
    const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap_, "Mod2");
    if (numLock != XKB_MOD_INVALID) numLockMask_ = 1u << numLock;
}

UsLayout::~UsLayout() {
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

std::optional<char16_t> UsLayout::characterForKey(std::uint16_t virtualKeyCode) {
    if (!keymap_) return std::nullopt;
    const auto keycode = xkbKeycodeForVirtualKey(virtualKeyCode);
    if (!keycode) return std::nullopt;
    xkb_state* state = xkb_state_new(keymap_);
    if (!state) return std::nullopt;
    // Only the locked modifiers are set, to Num Lock; those held or latched stay 0.
    xkb_state_update_mask(state, 0, 0, numLockMask_, 0, 0, 0);
    const std::uint32_t character = xkb_state_key_get_utf32(state, *keycode);
    xkb_state_unref(state);
    // 0 means the key types no character, and a value above 0xFFFF would be cut short in one
    // char16_t.
    if (character == 0 || character > 0xFFFF) return std::nullopt;
    return static_cast<char16_t>(character);
}

}  // namespace winhop::linux_host
