#pragma once

#include <memory>

#include "keyboard/english_layout.h"

struct xkb_context;
struct xkb_keymap;

namespace winhop::linux_host {

// The English characters of the keys, from xkbcommon with a fixed US keymap
// (evdev rules, pc105), whatever layout the person has selected. Each lookup
// starts from a fresh state: no modifier held, no dead key pending, Num Lock
// on, so that the keypad types its digits as a keypad without Num Lock does
// elsewhere.
class UsLayout : public EnglishLayout {
public:
    UsLayout();
    ~UsLayout() override;
    UsLayout(const UsLayout&) = delete;
    UsLayout& operator=(const UsLayout&) = delete;

    // False when xkbcommon could not build the keymap (no keyboard data
    // installed): every key then types nothing.
    bool ready() const { return keymap_ != nullptr; }
    std::optional<char16_t> characterForKey(std::uint16_t virtualKeyCode) override;

private:
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    std::uint32_t numLockMask_ = 0;
};

}  // namespace winhop::linux_host
