/*
 * Turns the modifiers to watch into a list of hidden bars, and reads from their visibility which
 * modifiers are held. follow() builds the list, apply() and hideAll() change only the visible
 * marks, and both command makers work from the current list, so the retire commands for old bars
 * have to be taken before follow() replaces it.
 */
#include "platform/linux/sway/sway_modifier_bars.h"

#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_key_roles.h"

namespace winhop::linux_host {

void SwayModifierBars::follow(std::uint64_t typeModifier, std::uint64_t setModifiers) {
    bars_.clear();
    type_ = 0;
    set_ = 0;
    const std::uint32_t typeBit = swayModifierForFlag(typeModifier);
    if (typeBit == 0) return;
    type_ = typeModifier;
    auto add = [&](std::uint64_t flags) {
        const std::optional<std::string> role = roleForFlags(flags);
        if (role) bars_.push_back({"winhop-" + *role, flags, swayModifiersForFlags(flags), false});
    };
    add(typeModifier);
    // Shifting the top bit out leaves 0, which ends the loop. The type modifier is skipped here
    // because add() has already had it.
    for (std::uint64_t bit = 1; bit != 0; bit <<= 1) {
        if (!(setModifiers & bit) || bit == typeModifier || swayModifierForFlag(bit) == 0) continue;
        set_ |= bit;
        add(typeModifier | bit);
    }
}

bool SwayModifierBars::apply(const SwayBarStateEvent& event) {
    for (Bar& bar : bars_) {
        if (bar.id != event.id) continue;
        bar.visible = event.visibleByModifier;
        return true;
    }
    return false;
}

void SwayModifierBars::hideAll() {
    for (Bar& bar : bars_)
        bar.visible = false;
}

std::uint64_t SwayModifierBars::flags() const {
    // The type modifier's bar comes first, and while it is hidden the others count for nothing.
    // With type flag 1 and set flag 4 the bars carry 1 and 5; both visible give 5.
    if (bars_.empty() || !bars_.front().visible) return 0;
    std::uint64_t flags = 0;
    for (const Bar& bar : bars_)
        if (bar.visible) flags |= bar.flags;
    return flags;
}

std::vector<std::string> SwayModifierBars::makeCommands() const {
    std::vector<std::string> out;
    for (const Bar& bar : bars_)
        if (auto commands = sway_command::hiddenBar(bar.id, bar.modifiers))
            out.insert(out.end(), commands->begin(), commands->end());
    return out;
}

std::vector<std::string> SwayModifierBars::retireCommands() const {
    std::vector<std::string> out;
    for (const Bar& bar : bars_)
        if (auto commands = sway_command::retiredBar(bar.id))
            out.insert(out.end(), commands->begin(), commands->end());
    return out;
}

}  // namespace winhop::linux_host
