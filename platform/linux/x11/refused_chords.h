#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/x11/modifier_map.h"

namespace winhop::linux_host {

// "Super+Shift+D": the modifiers a state holds (the locks left out, as they
// change nothing the person means) and the key's label.
std::string chordName(std::uint16_t state, const std::string& keyLabel, const XModifiers& modifiers);

// "Super", "Ctrl", "Alt", "Shift" or "Mod3" for one modifier bit.
std::string modifierName(std::uint16_t bit, const XModifiers& modifiers);

// The one line told about the chords other programs hold, without the
// program's name: every name when `full`, else the first few and "…".
// Empty when there are none.
std::string refusedChordsLine(const std::vector<std::string>& names, const std::string& typeName,
                              bool full);

}  // namespace winhop::linux_host
