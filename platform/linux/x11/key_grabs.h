#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/common/host_log.h"
#include "platform/linux/x11/modifier_map.h"
#include "platform/linux/x11/x_connection.h"

namespace winhop::linux_host {

// What the keyboard mapping of the server says about modifiers.
struct XKeyboard {
    XModifiers modifiers;
    ModifierKeycodes modifierMapping;
    std::vector<std::uint8_t> modifierKeycodes;  // keys that act as modifiers
    // Modifier keys whose first keysym is a left one (Super_L, Alt_L, ...):
    // the key a person holds for that modifier.
    std::set<std::uint8_t> leftModifierKeycodes;
    std::uint8_t minKeycode = 8;
    std::uint8_t maxKeycode = 255;
};

std::optional<XKeyboard> readKeyboard(XConnection& x);

// The key grabs that bring us the key-downs made while the type modifier is
// held, and only then: a key grabbed for good costs every keystroke on the
// desktop a scan of our grabs and keeps its chord from any program that asks
// for it later.
//
// For good we hold only the type modifier's own keys, in synchronous mode and
// in any modifier state (state by state where another client holds one). Their press freezes the keyboard; we send (and do
// not await) the grabs of every key for the state now held, plus synchronous
// grabs of the other modifier keys so that a set modifier pressed later
// freezes it the same way, and then replay the press. The server takes one
// client's requests in order, so a key pressed right after the modifier is
// matched against grabs already made. When the type modifier is released the
// held grabs go again.
//
// A grab refused with BadAccess is a chord another program holds: it stays
// theirs. Grabs are sent checked and their answers collected later, never
// awaited while the keyboard is frozen; what others hold is told in one line
// whenever it changes.
class KeyGrabs {
public:
    // The label of a key, for telling chords by name.
    using KeyLabel = std::function<std::string(std::uint8_t keycode)>;
    KeyGrabs(XConnection& x, const HostLog& log, KeyLabel label);

    struct Result {
        std::size_t made = 0;
        std::size_t refused = 0;
    };
    struct Triggers : Result {
        bool bareRefused = false;  // another client holds the type modifier pressed alone
    };
    // Grabs the keys of `typeModifier` (0: none) for good, changing only what
    // differs. Waits for the server: never call it while a key is frozen.
    Triggers follow(std::uint16_t typeModifier, const XKeyboard& keyboard);

    bool isTypeKey(std::uint8_t keycode) const { return typeKeys_.count(keycode) != 0; }
    // The X modifier bit a key holds, 0 for a key that holds none.
    std::uint16_t modifierOf(std::uint8_t keycode) const;

    // Sends the grabs for a state held with the type modifier; never waits.
    void hold(std::uint16_t state);
    bool holding() const { return !heldStates_.empty(); }
    bool holds(std::uint16_t state) const { return heldStates_.count(state) != 0; }
    void releaseHeld();

    // Grabs every key for `probeStates` and lets go at once, to learn what
    // others hold before the person first presses the type modifier. Waits.
    Result probe(std::uint16_t locks);

    // Collects the answers that have arrived; never waits.
    void settle();
    void release();

private:
    struct Asked {
        std::uint8_t keycode = 0;
        std::uint16_t state = 0;
        xcb_void_cookie_t cookie{};
        bool last = false;  // the GetInputFocus whose reply closes a batch
    };
    xcb_void_cookie_t grabKey(std::uint8_t keycode, std::uint16_t state);
    // Sends the ungrabs of every held state, unflushed.
    void ungrabHeld();
    void refusedIn(std::uint16_t state, std::uint8_t keycode);
    std::pair<std::uint8_t, std::uint16_t> chordOf(std::uint8_t keycode, std::uint16_t state) const;
    void batchDone(std::uint16_t state);
    void report();

    XConnection& x_;
    const HostLog& log_;
    KeyLabel label_;
    XKeyboard keyboard_;
    std::uint16_t typeModifier_ = 0;
    std::set<std::uint8_t> typeKeys_;
    std::map<std::uint8_t, std::uint16_t> modifierBits_;
    std::vector<std::uint8_t> plainKeys_;  // every other key that has a label
    std::set<std::uint16_t> heldStates_;
    std::deque<Asked> pending_;
    std::map<std::uint16_t, std::set<std::string>> collecting_;
    std::map<std::uint16_t, std::set<std::string>> refusedByState_;
    std::set<std::string> reported_;
    // Every chord another program was found holding (keycode, state without
    // the locks): never asked for again, so that a window manager that lets
    // go of its keys for a moment (it grabs them again after a keymap
    // change) finds them free when it comes back.
    std::set<std::pair<std::uint8_t, std::uint16_t>> othersChords_;
};

}  // namespace winhop::linux_host
