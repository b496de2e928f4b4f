#pragma once

#include <cstdint>
#include <optional>

namespace winhop::linux_host {

// xkb keycodes and the virtual key codes the logic speaks, matched by physical
// key. Every Linux display system numbers a key as xkbcommon does, by its
// evdev code plus 8: an X server with the evdev rules, and every Wayland
// compositor. Keys without a counterpart (media keys, modifiers other than
// the keypad's Clear) have none.
std::optional<std::int64_t> virtualKeyForXkbKeycode(std::uint32_t xkbKeycode);
std::optional<std::uint32_t> xkbKeycodeForVirtualKey(std::int64_t virtualKey);

}  // namespace winhop::linux_host
