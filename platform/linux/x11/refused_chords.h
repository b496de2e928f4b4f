#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11/modifier_map.h"

namespace winhop::linux_host {

// "Super+Shift+D": the modifiers a state holds (the locks left out, as they
// change nothing the person means) and the key's label.
std::string chordName(std::uint16_t state, const std::string& keyLabel, const XModifiers& modifiers);

// "Super", "Ctrl", "Alt", "Shift" or "Mod3" for one modifier bit.
std::string modifierName(std::uint16_t bit, const XModifiers& modifiers);

// The name of a key (an X keycode, evdev rules) whose label another key
// shares: "KP_1", "KP_Add" for the keypad's, "Home", "Page_Up", "End",
// "Page_Down" (labelled as the arrows are) and "Delete" (as Backspace is);
// none for any other key. A chord of one is not a chord of the other.
std::optional<std::string> distinctKeyName(std::uint8_t keycode);

// A chord another program holds, as it is told: the state it was found held
// in and the key's name ("E", "1", "KP_1", "F3").
struct HeldChord {
    std::uint16_t state = 0;
    std::string key;
};

// The one line told about the chords other programs hold. They come in the
// order a person looks for them: the keys key strings are made of first
// (letters, then digits), other keys after them and the keypad's last, fewer
// modifiers before more. `holder` names who holds them where that is known
// ("the window manager is xfwm4"); `full` gives every name, else those of
// letters and digits and a few more, and how many are left out. Empty when
// there are none.
std::string refusedChordsLine(std::vector<HeldChord> chords, const XModifiers& modifiers,
                              const std::string& typeName, const std::string& holder, bool full);

}  // namespace winhop::linux_host
