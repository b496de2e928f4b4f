#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace winhop::linux_host {

// Which X modifier bit plays each part. Shift, Lock and Control are fixed by
// the core protocol and option is Mod1; the modifier that holds Super (the fn
// of this host, X having no fn) and the one that holds Num Lock are whatever
// the server's modifier mapping says, or 0 when no modifier holds them.
struct XModifiers {
    std::uint16_t shift = 1 << 0;
    std::uint16_t lock = 1 << 1;
    std::uint16_t control = 1 << 2;
    std::uint16_t option = 1 << 3;
    std::uint16_t fn = 0;
    std::uint16_t numLock = 0;
};

// The keycodes each of the eight X modifiers holds (Shift, Lock, Control,
// Mod1 .. Mod5), as GetModifierMapping gives them.
using ModifierKeycodes = std::array<std::vector<std::uint8_t>, 8>;
// The keysyms a keycode carries, as GetKeyboardMapping gives them.
using KeysymsOf = std::function<std::vector<std::uint32_t>(std::uint8_t keycode)>;

XModifiers modifiersFromMapping(const ModifierKeycodes& mapping, const KeysymsOf& keysymsOf);

// The event flags (keyboard/modifier_flags.h) of an X modifier state.
std::uint64_t flagsFromXState(std::uint16_t state, const XModifiers& modifiers);

// The X modifier that plays the part of a one-bit event-flag mask; 0 for an
// empty mask or one no X modifier plays.
std::uint16_t xModifierForFlag(std::uint64_t flag, const XModifiers& modifiers);

// The states in which a press of a type-modifier key is caught: every
// combination of the eight X modifiers but the type modifier itself, so that
// no press of it slips by whatever else is held or locked.
std::vector<std::uint16_t> triggerStates(std::uint16_t typeModifier);

// The states worth trying at start to learn which chords other programs hold:
// the type modifier alone and with each combination of the other parts, all
// with the locks as they are now (`locks`: the Caps and Num Lock bits held).
std::vector<std::uint16_t> probeStates(std::uint16_t typeModifier, std::uint16_t locks,
                                       const XModifiers& modifiers);

// The states a held state can turn into by releasing modifiers, itself
// included: every bit outside `keep` (the type modifier and the locks) may go.
std::vector<std::uint16_t> statesReleasing(std::uint16_t state, std::uint16_t keep);

// The modifier state the next key will carry once a modifier key has been
// pressed in `state`: a lock may be turning on or off, so both are given.
std::vector<std::uint16_t> statesAfterPress(std::uint16_t state, std::uint16_t modifierBit,
                                            const XModifiers& modifiers);

}  // namespace winhop::linux_host
