#pragma once

#include <cstdint>
#include <optional>

namespace winhop::linux_host {

// X keycodes and the virtual key codes the logic speaks, matched by physical
// key: an X server with the evdev rules numbers a key by its evdev code plus 8.
// Keys without a counterpart (media keys, modifiers other than the keypad's
// Clear) have none.
std::optional<std::int64_t> virtualKeyForXKeycode(std::uint8_t xKeycode);
std::optional<std::uint8_t> xKeycodeForVirtualKey(std::int64_t virtualKey);

}  // namespace winhop::linux_host
