#include "platform/linux/x11/refused_chords.h"

namespace winhop::linux_host {
namespace {

constexpr std::size_t kNamesShown = 8;

}  // namespace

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
    if (names.empty()) return {};
    const bool one = names.size() == 1;
    std::string line = std::to_string(names.size()) + " " + typeName + (one ? " chord is" : " chords are") +
                       " held by other programs: ";
    const std::size_t shown = full ? names.size() : std::min(names.size(), kNamesShown);
    for (std::size_t i = 0; i < shown; ++i) line += (i ? ", " : "") + names[i];
    if (shown < names.size()) line += ", …";
    return line;
}

}  // namespace winhop::linux_host
