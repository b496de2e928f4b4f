// The keymap wl_input types with: a real XKB keymap made from rules, model,
// layout, variant and options (as a compositor makes one for a physical
// keyboard), the keys found by keysym name, and the state of its modifiers
// and group as the compositor must be told them.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>
#include <string>

namespace winhop::sway_tests {

struct KeymapNames {
    std::string rules = "evdev";
    std::string model = "pc105";
    std::string layout = "us";
    std::string variant;
    std::string options;
};

// What a wl_keyboard.modifiers event carries.
struct ModifierState {
    std::uint32_t depressed = 0;
    std::uint32_t latched = 0;
    std::uint32_t locked = 0;
    std::uint32_t group = 0;
    bool operator==(const ModifierState&) const = default;
};

class InputKeymap {
public:
    // Empty when xkbcommon cannot compile a keymap from these names.
    static std::optional<InputKeymap> create(const KeymapNames& names);

    InputKeymap(InputKeymap&& other) noexcept;
    InputKeymap& operator=(InputKeymap&&) = delete;
    InputKeymap(const InputKeymap&) = delete;
    ~InputKeymap();

    // The keymap as text, the format a virtual keyboard uploads.
    std::string text() const;
    std::uint32_t layoutCount() const;

    // The evdev code of the key that gives this keysym name ("Super_L", "a",
    // "Cyrillic_ef"): in the lowest group and shift level that has it, so "a"
    // and "A" both name the same physical key. Empty for an unknown name.
    std::optional<std::uint32_t> keyFor(const std::string& keysymName) const;

    // The state after a key goes down or up, and after the active group is set.
    ModifierState press(std::uint32_t evdevCode);
    ModifierState release(std::uint32_t evdevCode);
    ModifierState lockGroup(std::uint32_t group);
    ModifierState state() const;

private:
    InputKeymap(xkb_context* context, xkb_keymap* keymap, xkb_state* state);

    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
};

}  // namespace winhop::sway_tests
