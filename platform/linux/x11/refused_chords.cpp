#include "platform/linux/x11/refused_chords.h"

#include "platform/linux/common/held_chords.h"

namespace winhop::linux_host {
std::string chordName(std::uint16_t state, const std::string& keyLabel, const XModifiers& m) {
    std::string name;
    auto add = [&](std::uint16_t bit, const char* part) {
        if (bit && (state & bit)) {
            name += part;
            name += '+';
            state = static_cast<std::uint16_t>(state & ~bit);
        }
    };
    add(m.fn, "Super");
    add(m.control, "Ctrl");
    add(m.option, "Alt");
    add(m.shift, "Shift");
    state = static_cast<std::uint16_t>(state & ~(m.lock | m.numLock));
    for (int bit = 3; bit < 8; ++bit)
        if (state & (1u << bit)) name += "Mod" + std::to_string(bit - 2) + "+";
    return name + keyLabel;
}

std::string modifierName(std::uint16_t bit, const XModifiers& m) {
    const std::string name = chordName(bit, "", m);
    return name.empty() ? name : name.substr(0, name.size() - 1);
}

std::string refusedChordsLine(const std::vector<std::string>& names, const std::string& typeName,
                              bool full) {
    return heldChordsLine(names, typeName, "other programs", full);
}

}  // namespace winhop::linux_host
