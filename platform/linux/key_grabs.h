#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/linux/modifier_map.h"
#include "platform/linux/x_connection.h"

namespace winhop::linux_host {

// What the keyboard mapping of the server says about modifiers.
struct XKeyboard {
    XModifiers modifiers;
    std::vector<std::uint8_t> modifierKeycodes;  // keys that act as modifiers
    std::uint8_t minKeycode = 8;
    std::uint8_t maxKeycode = 255;
};

std::optional<XKeyboard> readKeyboard(XConnection& x);

// The passive grabs that bring us the key-downs made while the type modifier
// is held, in synchronous keyboard mode so that each one waits for our answer.
// Keys are grabbed one by one and state by state: a grab of every key fails as
// a whole when another client (the window manager) holds any one of them, and
// a key someone else holds is left to it.
class KeyGrabs {
public:
    explicit KeyGrabs(XConnection& x) : x_(x) {}

    struct Result {
        std::size_t made = 0;
        std::size_t refused = 0;
    };
    // Changes only what differs from the grabs we hold, so a new keyboard
    // mapping that moves no modifier never leaves a key ungrabbed for a
    // moment. Modifier keys are never grabbed.
    Result grab(std::uint16_t typeModifier, const XKeyboard& keyboard);
    void release();

private:
    using Grab = std::pair<std::uint8_t, std::uint16_t>;  // keycode, modifier state
    XConnection& x_;
    std::set<Grab> held_;
};

}  // namespace winhop::linux_host
