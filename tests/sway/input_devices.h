// The devices wl_input types and points with: one virtual keyboard with a
// real keymap, one virtual pointer, on the seat of a wlroots compositor, and
// the commands a test gives them (wl_input.cpp lists them).
#pragma once

#include "tests/sway/input_keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winhop::sway_tests {

// An output's box in the compositor's layout. wlroots puts every output at
// 0,0 in wl_output's geometry; its place comes from xdg-output.
struct Output {
    wl_output* proxy = nullptr;
    zxdg_output_v1* logical = nullptr;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;  // by address: each is its listener's data
};

// Binds what the devices need as the registry names it, into globals; the
// registry, which destroyGlobals does not let go. Outputs learn their boxes
// at the next round trip.
wl_registry* listenForGlobals(wl_display* display, Globals& globals);
void destroyGlobals(Globals& globals);

class InputDevices {
public:
    // Without a device where the compositor lacks its protocol: the
    // commands for it then say so.
    InputDevices(wl_display* display, Globals& globals, InputKeymap keymap);
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    bool hasKeyboard() const { return keyboard_; }
    bool hasPointer() const { return pointer_; }

    // Carries out one command line; the reason when it cannot.
    std::string run(const std::string& line);
    // Lets go of every key and button still held.
    void releaseAll();

private:
    std::string keys(const std::string& verb, const std::vector<std::string>& names);
    void key(std::uint32_t code, bool down);
    void sendModifiers(const ModifierState& state);
    std::string group(const std::vector<std::string>& args);
    std::string move(const std::vector<std::string>& args);
    std::string button(const std::string& verb, const std::vector<std::string>& args);
    void pressButton(std::uint32_t code, bool down);

    wl_display* display_;
    Globals& globals_;
    InputKeymap keymap_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    std::vector<std::uint32_t> heldKeys_;
    std::vector<std::uint32_t> heldButtons_;
    std::optional<ModifierState> sentModifiers_;
};

}  // namespace winhop::sway_tests
