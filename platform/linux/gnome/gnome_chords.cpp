/*
 * Plans which key chords to ask GNOME Shell for, and converts the logic's modifier flags to and
 * from Clutter masks, accelerator strings and display names. One modifier table drives all the
 * conversions, and its order fixes the order of the names in both strings. The planner crosses
 * each combination of modifiers with each virtual key and keeps the chords that pass its filters.
 */
#include "platform/linux/gnome/gnome_chords.h"

#include <QString>
#include <array>
#include <cstdio>

#include "keyboard/key_labels.h"
#include "keyboard/modifier_flags.h"
#include "platform/linux/common/keycode_map.h"

namespace winhop::linux_host {
namespace {

constexpr std::int64_t kVirtualKeys = 128;

struct Modifier {
    std::uint64_t flag;
    std::uint32_t mask;
    const char* accelerator;
    const char* display;
};
// In the order the X11 host names them.
constexpr std::array<Modifier, 4> kModifiers{{
    {kFlagSecondaryFn, clutter_mask::Super | clutter_mask::Mod4, "<Super>", "Super"},
    {kFlagControl, clutter_mask::Control, "<Control>", "Ctrl"},
    {kFlagAlternate, clutter_mask::Mod1, "<Alt>", "Alt"},
    {kFlagShift, clutter_mask::Shift, "<Shift>", "Shift"},
}};

std::uint64_t knownFlags() {
    std::uint64_t all = 0;
    for (const Modifier& m : kModifiers) all |= m.flag;
    return all;
}

// Each set bit doubles the list: for bits 0b101 it grows from {0} to {0, 1} to {0, 1, 4, 5}. The
// size is read before the inner loop because the list grows inside it.
std::vector<std::uint64_t> subsetsOf(std::uint64_t bits) {
    std::vector<std::uint64_t> out{0};
    for (std::uint64_t bit = 1; bit != 0; bit <<= 1) {
        if (!(bits & bit)) continue;
        const std::size_t n = out.size();
        for (std::size_t i = 0; i < n; ++i) out.push_back(out[i] | bit);
    }
    return out;
}

}  // namespace

// One bit of a mask is enough, so Super is seen by either of its two bits: state 0x41 (Shift and
// Mod4) gives the flags for shift and Super.
std::uint64_t flagsForClutterState(std::uint32_t state) {
    std::uint64_t flags = 0;
    for (const Modifier& m : kModifiers)
        if (state & m.mask) flags |= m.flag;
    return flags;
}

std::uint32_t clutterMaskForFlags(std::uint64_t flags) {
    std::uint32_t mask = 0;
    for (const Modifier& m : kModifiers)
        if (flags & m.flag) mask |= m.mask;
    return mask;
}

std::string acceleratorFor(std::uint64_t flags, std::uint32_t xkbKeycode) {
    if (flags & ~knownFlags()) return {};
    std::string text;
    for (const Modifier& m : kModifiers)
        if (flags & m.flag) text += m.accelerator;
    char code[16];
    std::snprintf(code, sizeof code, "0x%02x", xkbKeycode);
    return text + code;
}

std::string chordDisplayName(std::uint64_t flags, const std::string& label) {
    std::string name;
    for (const Modifier& m : kModifiers)
        if (flags & m.flag) name += std::string(m.display) + "+";
    return name + label;
}

std::vector<GnomeChord> planGnomeChords(EnglishLayout& layout, const GnomeChordRequest& request) {
    std::vector<GnomeChord> chords;
    const std::uint64_t type = request.typeModifier;
    // Clearing the lowest bit leaves something only when several flags are set: 6 & 5 is 4, but 4
    // & 3 is 0.
    if (type == 0 || (type & (type - 1)) != 0 || (type & ~knownFlags())) return chords;
    // The type modifier is taken out of the set, or each of its chords would be planned twice.
    for (std::uint64_t set : subsetsOf(request.setModifiers & knownFlags() & ~type)) {
        const std::uint64_t flags = type | set;
        for (std::int64_t vk = 0; vk < kVirtualKeys; ++vk) {
            const auto keycode = xkbKeycodeForVirtualKey(vk);
            if (!keycode) continue;
            const std::u16string label = handleEventKeyCode(layout, vk);
            if (label == kNoCharacterLabel) continue;
            // Without a `swallows` function every labelled key is kept.
            if (request.swallows && !request.swallows(flags, vk)) continue;
            // Upper case is for display only; the chord keeps the label as the logic spells it,
            // since it is compared with key strings.
            const std::string text = QString::fromStdU16String(label).toUpper().toStdString();
            chords.push_back(
                {flags, vk, acceleratorFor(flags, *keycode), chordDisplayName(flags, text), label});
        }
    }
    return chords;
}

}  // namespace winhop::linux_host
