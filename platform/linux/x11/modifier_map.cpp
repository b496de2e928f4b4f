/*
 * Turns the server's modifier mapping into the bits for Super and Num Lock, and does the mask
 * arithmetic on X states that builds on them. The functions keep no state: modifiersFromMapping
 * yields the XModifiers that the flag conversions, probeStates and statesAfterPress take as an
 * argument. The state lists come from subsets, apart from the one or two states after a press.
 */
#include "platform/linux/x11/modifier_map.h"

#include <algorithm>

#include "keyboard/modifier_flags.h"

namespace winhop::linux_host {
namespace {

constexpr std::uint32_t kSuperL = 0xffeb;
constexpr std::uint32_t kSuperR = 0xffec;
constexpr std::uint32_t kNumLock = 0xff7f;

// The lowest modifier, from Mod1 up, one of whose keys carries the keysym.
std::uint16_t modifierHolding(const ModifierKeycodes& mapping, const KeysymsOf& keysymsOf,
                              std::initializer_list<std::uint32_t> wanted) {
    // Index 3 is Mod1, and an index is also its bit's position: a match at index 6 returns 0x40.
    for (std::size_t index = 3; index < mapping.size(); ++index) {
        for (std::uint8_t keycode : mapping[index]) {
            // Keycode 0 is no key; the mapping pads its unused slots with it.
            if (keycode == 0) continue;
            for (std::uint32_t keysym : keysymsOf(keycode))
                if (std::find(wanted.begin(), wanted.end(), keysym) != wanted.end())
                    return static_cast<std::uint16_t>(1u << index);
        }
    }
    return 0;
}

// Every OR of a subset of `bits`.
std::vector<std::uint16_t> subsets(const std::vector<std::uint16_t>& bits) {
    std::vector<std::uint16_t> out{0};
    for (std::uint16_t bit : bits) {
        // The size is fixed before the loop appends, so each bit doubles the list once: bits 1 and
        // 4 give 0, 1, 4, 5.
        const std::size_t n = out.size();
        for (std::size_t i = 0; i < n; ++i) out.push_back(out[i] | bit);
    }
    return out;
}

}  // namespace

XModifiers modifiersFromMapping(const ModifierKeycodes& mapping, const KeysymsOf& keysymsOf) {
    XModifiers m;
    m.fn = modifierHolding(mapping, keysymsOf, {kSuperL, kSuperR});
    m.numLock = modifierHolding(mapping, keysymsOf, {kNumLock});
    return m;
}

// Num Lock and the pointer button bits set no flag.
std::uint64_t flagsFromXState(std::uint16_t state, const XModifiers& m) {
    std::uint64_t flags = 0;
    if (state & m.shift) flags |= kFlagShift;
    if (state & m.lock) flags |= kFlagAlphaShift;
    if (state & m.control) flags |= kFlagControl;
    if (state & m.option) flags |= kFlagAlternate;
    if (m.fn && (state & m.fn)) flags |= kFlagSecondaryFn;
    return flags;
}

std::uint16_t xModifierForFlag(std::uint64_t flag, const XModifiers& m) {
    // The whole value is compared, so a mask of two flags gives 0.
    switch (flag) {
        case kFlagShift: return m.shift;
        case kFlagControl: return m.control;
        case kFlagAlternate: return m.option;
        case kFlagSecondaryFn: return m.fn;
        case kFlagAlphaShift: return m.lock;
        default: return 0;
    }
}

std::vector<std::uint16_t> triggerStates(std::uint16_t typeModifier) {
    if (typeModifier == 0) return {};
    std::vector<std::uint16_t> bits;
    // A one-bit type modifier leaves seven free bits, hence 128 states.
    for (int bit = 0; bit < 8; ++bit)
        if (!(typeModifier & (1u << bit))) bits.push_back(static_cast<std::uint16_t>(1u << bit));
    return subsets(bits);
}

std::vector<std::uint16_t> probeStates(std::uint16_t typeModifier, std::uint16_t locks,
                                       const XModifiers& m) {
    if (typeModifier == 0) return {};
    std::vector<std::uint16_t> bits;
    // A part that is itself the type modifier is left out, which would otherwise double every
    // state. With 0x40 and locks 0x02 the eight states run from 0x42 to 0x4f.
    for (std::uint16_t bit : {m.shift, m.control, m.option})
        if (bit && !(bit & typeModifier)) bits.push_back(bit);
    std::vector<std::uint16_t> states;
    for (std::uint16_t part : subsets(bits)) states.push_back(typeModifier | part | locks);
    return states;
}

std::vector<std::uint16_t> statesReleasing(std::uint16_t state, std::uint16_t keep) {
    std::vector<std::uint16_t> bits;
    for (int bit = 0; bit < 8; ++bit)
        if ((state & ~keep) & (1u << bit)) bits.push_back(static_cast<std::uint16_t>(1u << bit));
    std::vector<std::uint16_t> states;
    // The empty subset comes first, so the state itself leads: 0x45 keeping 0x40 gives 0x45, 0x44,
    // 0x41, 0x40.
    for (std::uint16_t released : subsets(bits)) states.push_back(static_cast<std::uint16_t>(state & ~released));
    return states;
}

std::vector<std::uint16_t> statesAfterPress(std::uint16_t state, std::uint16_t modifierBit,
                                            const XModifiers& m) {
    // numLock may be 0, when no modifier holds it.
    const bool lock = (modifierBit & m.lock) || (m.numLock && (modifierBit & m.numLock));
    if (!lock) return {static_cast<std::uint16_t>(state | modifierBit)};
    return {static_cast<std::uint16_t>(state | modifierBit),
            static_cast<std::uint16_t>(state & ~modifierBit)};
}

}  // namespace winhop::linux_host
