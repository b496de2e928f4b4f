/*
 * Translates modifier flags to sway's modifier masks, to role names and to display names, and back
 * for the first two. One table, kFlags, drives it all, so a modifier added there reaches every
 * function, though the display order needs its index too. The mask conversions drop bits they do
 * not know, while the role conversions refuse them, because a role must stand for its flags
 * exactly.
 */
#include "platform/linux/sway/sway_key_roles.h"

#include <array>

#include "keyboard/modifier_flags.h"
#include "platform/linux/sway/sway_chord.h"

namespace winhop::linux_host {
namespace {

// One row per modifier. `flag` and `sway` must be single bits that no other row uses, or the
// conversions stop being reversible.
struct FlagName {
    std::uint64_t flag;
    std::uint32_t sway;
    std::string_view role;     // in a binding's nop text
    std::string_view display;  // to the person
};

// The order of role names, and of the names shown in a chord.
constexpr std::array<FlagName, 4> kFlags = {{
    {kFlagSecondaryFn, sway_modifier::Mod4, "fn", "Super"},
    {kFlagShift, sway_modifier::Shift, "shift", "Shift"},
    {kFlagControl, sway_modifier::Control, "control", "Ctrl"},
    {kFlagAlternate, sway_modifier::Mod1, "option", "Alt"},
}};

// Indexes into kFlags, so reordering that table means changing these as well.
constexpr std::array<std::size_t, 4> kDisplayOrder = {0, 2, 3, 1};  // Super+Ctrl+Alt+Shift

}  // namespace

std::uint32_t swayModifierForFlag(std::uint64_t flag) {
    for (const FlagName& f : kFlags)
        if (f.flag == flag) return f.sway;
    return 0;
}

std::uint32_t swayModifiersForFlags(std::uint64_t flags) {
    std::uint32_t out = 0;
    for (const FlagName& f : kFlags)
        if (flags & f.flag) out |= f.sway;
    return out;
}

std::uint64_t flagsForSwayModifiers(std::uint32_t modifiers) {
    std::uint64_t out = 0;
    for (const FlagName& f : kFlags)
        if (modifiers & f.sway) out |= f.flag;
    return out;
}

// Each named flag is cleared once its name is written; whatever is left has no name and voids the
// role. Shift with control gives "shift-control", and no flags at all give none.
std::optional<std::string> roleForFlags(std::uint64_t flags) {
    std::string role;
    for (const FlagName& f : kFlags) {
        if (!(flags & f.flag)) continue;
        if (!role.empty()) role += '-';
        role += f.role;
        flags &= ~f.flag;
    }
    if (flags != 0 || role.empty()) return std::nullopt;
    return role;
}

// The table position moves forward and never back, which enforces order and uniqueness in one
// pass. "fn-control" matches row 0, then row 2; "shift-fn" fails because the search for "fn"
// starts at row 2, and "fn-fn" fails likewise.
std::optional<std::uint64_t> flagsForRole(std::string_view role) {
    std::uint64_t flags = 0;
    std::size_t next = 0;  // names come in kFlags' order, each once
    while (!role.empty()) {
        const std::size_t dash = role.find('-');
        // Without a dash, substr takes the rest of the text as the last word. An empty word, as in
        // "-fn", matches no row and is refused.
        const std::string_view word = role.substr(0, dash);
        while (next < kFlags.size() && kFlags[next].role != word)
            ++next;
        if (next == kFlags.size()) return std::nullopt;
        flags |= kFlags[next++].flag;
        if (dash == std::string_view::npos) break;
        role.remove_prefix(dash + 1);
        if (role.empty()) return std::nullopt;  // a trailing dash
    }
    if (flags == 0) return std::nullopt;
    return flags;
}

std::string flagDisplayName(std::uint64_t flag) {
    for (const FlagName& f : kFlags)
        if (f.flag == flag) return std::string(f.display);
    return {};
}

// Flags without a display name are left out silently, so the text is for showing and not for
// telling chords apart.
std::string chordDisplayName(std::uint64_t flags, std::string_view label) {
    std::string name;
    for (std::size_t i : kDisplayOrder)
        if (flags & kFlags[i].flag) name += std::string(kFlags[i].display) + "+";
    return name + std::string(label);
}

}  // namespace winhop::linux_host
