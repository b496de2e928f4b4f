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
// theirs. So is one another program holds through XInput 2 (mutter), which a
// core grab is never refused by but outranks when made later: those are
// looked for before we grab, and never asked for. Grabs are sent checked and
// their answers collected later, never awaited while the keyboard is frozen;
// what others hold is told in one line whenever it changes.
class KeyGrabs {
public:
    // The label of a key, for telling chords by name.
    using KeyLabel = std::function<std::string(std::uint8_t keycode)>;
    KeyGrabs(XConnection& x, const HostLog& log, KeyLabel label);
    // Who holds the chords others hold, where that is known ("the window
    // manager is xfwm4"), for the line that tells them; empty when unknown.
    void nameHoldersBy(std::function<std::string()> holders) { holders_ = std::move(holders); }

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
    // others hold before the person first presses the type modifier: with
    // core grabs and through XInput 2, the server held meanwhile so that no
    // program grabbing at that moment is refused. On the root, and through
    // XInput 2 on `frame` (a client's frame; none: none to try) too: mutter
    // holds its window shortcuts (Super+Up maximizes) on each frame, where a
    // grab of ours on the root, nearer the root, would take them. Waits.
    Result probe(std::uint16_t locks, xcb_window_t frame = XCB_WINDOW_NONE);
    // Looks again at the type modifier's keys through XInput 2: the states
    // left to another program that it has let go of since (GNOME's overlay
    // key set to '') are grabbed now, and the answer is whether another
    // program holds the key pressed alone now (a window manager started
    // after us may: its grab, made later, outranks ours, which stays and
    // serves again once it lets go). Waits.
    bool retakeTypeKeys();
    // Some state of the type modifier's keys is left to a program that holds
    // it through XInput 2, and may be taken back once it lets go.
    bool leftToXi2() const { return !xi2Left_.empty(); }

    // Whether another program holds the chord (any lock state), as far as
    // grabs and probes have shown; never asks the server.
    bool heldByOthers(std::uint8_t keycode, std::uint16_t state) const {
        return othersChords_.count(chordOf(keycode, state)) != 0;
    }
    // The keys that type `label` (a key string's unit), as the key label
    // function names them: the top row's 1 and the keypad's 1 both type "1".
    std::vector<std::uint8_t> keysLabelled(const std::string& label) const;
    std::uint16_t typeModifier() const { return typeModifier_; }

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
    // The chords of `keys` x `states` others hold on the root, with core
    // grabs and through XInput 2. Waits.
    std::set<std::pair<std::uint8_t, std::uint16_t>> heldOnRoot(const std::vector<std::uint8_t>& keys,
                                                               const std::vector<std::uint16_t>& states);
    // Sends the ungrabs of every held state, unflushed.
    void ungrabHeld();
    void refusedIn(std::uint16_t state, std::uint8_t keycode);
    std::pair<std::uint8_t, std::uint16_t> chordOf(std::uint8_t keycode, std::uint16_t state) const;
    void batchDone(std::uint16_t state);
    void report();
    // The type-modifier keys and, for each, the trigger states in which
    // another program holds it through XInput 2.
    std::map<std::uint8_t, std::set<std::uint16_t>> typeKeysHeldThroughXi2() const;
    bool takenAlone(const std::set<std::uint8_t>& keys) const;

    XConnection& x_;
    const HostLog& log_;
    KeyLabel label_;
    std::function<std::string()> holders_;
    XKeyboard keyboard_;
    std::uint16_t typeModifier_ = 0;
    std::set<std::uint8_t> typeKeys_;
    std::map<std::uint8_t, std::uint16_t> modifierBits_;
    std::vector<std::uint8_t> plainKeys_;  // every other key that has a label
    std::set<std::uint16_t> heldStates_;
    std::deque<Asked> pending_;
    // Plain keys found held, by the state probed or held.
    std::map<std::uint16_t, std::set<std::uint8_t>> collecting_;
    std::map<std::uint16_t, std::set<std::uint8_t>> refusedByState_;
    std::string reported_;
    // Every chord another program was found holding (keycode, state without
    // the locks): never asked for again, so that a window manager that lets
    // go of its keys for a moment (it grabs them again after a keymap
    // change) finds them free when it comes back.
    std::set<std::pair<std::uint8_t, std::uint16_t>> othersChords_;
    // The states of type-modifier keys left to a program that holds them
    // through XInput 2. Taking them back is safe once it lets go: were it to
    // grab them again, its grab would not be refused and would outrank ours.
    std::map<std::uint8_t, std::set<std::uint16_t>> xi2Left_;
};

}  // namespace winhop::linux_host
