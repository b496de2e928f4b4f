/*
 * Works out which chords to bind in sway and which commands bring sway there. swayLabelledKeys
 * lists the keys, planSwayKeys crosses them with the modifier combinations and leaves out chords
 * the user's configuration holds, and swayBindingChanges compares the resulting set with the
 * installed one. All of it is computed from the arguments; sending the commands and remembering
 * what is installed fall to the caller.
 */
#include "platform/linux/sway/sway_key_plan.h"

#include <QString>
#include <set>

#include "keyboard/key_labels.h"
#include "platform/linux/common/keycode_map.h"
#include "platform/linux/sway/sway_key_roles.h"

namespace winhop::linux_host {
namespace {

// Virtual key codes run below 128.
constexpr std::int64_t kVirtualKeys = 128;

// Doubles the list for each bit set: for binary 101 it goes {0}, {0, 1}, {0, 1, 4, 5}. The empty
// subset comes first, so the type modifier alone is planned before its combinations. The loop ends
// when the shift pushes the bit out and leaves zero.
std::vector<std::uint64_t> subsetsOf(std::uint64_t bits) {
    std::vector<std::uint64_t> out{0};
    for (std::uint64_t bit = 1; bit != 0; bit <<= 1) {
        if (!(bits & bit)) continue;
        // The size is taken before the inner loop because that loop appends to the same vector.
        const std::size_t n = out.size();
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(out[i] | bit);
    }
    return out;
}

}  // namespace

std::vector<SwayLabelledKey> swayLabelledKeys(EnglishLayout& layout, const UsKeysymNames& names) {
    std::vector<SwayLabelledKey> keys;
    std::set<std::string> keysyms;
    for (std::int64_t vk = 0; vk < kVirtualKeys; ++vk) {
        const std::optional<std::uint32_t> keycode = xkbKeycodeForVirtualKey(vk);
        if (!keycode) continue;
        const std::optional<std::string> keysym = names.name(*keycode);
        // The insert doubles as the test for a repeated keysym; two keys with one keysym would
        // otherwise ask for the same chord.
        if (!keysym || !keysyms.insert(*keysym).second) continue;
        const std::u16string label = handleEventKeyCode(layout, vk);
        if (label == kNoCharacterLabel) continue;
        keys.push_back({vk, *keysym, QString::fromStdU16String(label).toStdString(), *keycode});
    }
    return keys;
}

SwayKeyPlan planSwayKeys(const std::vector<SwayLabelledKey>& keys,
                         const SwayKeyPlanRequest& request) {
    SwayKeyPlan plan;
    if (swayModifierForFlag(request.typeModifier) == 0) return plan;
    std::set<std::string> toldUser;
    // The type modifier is masked out of the set modifiers, or the same combinations would be
    // planned twice.
    for (std::uint64_t set : subsetsOf(request.setModifiers & ~request.typeModifier)) {
        const std::uint64_t flags = request.typeModifier | set;
        const std::uint32_t modifiers = swayModifiersForFlags(flags);
        const std::optional<std::string> role = roleForFlags(flags);
        // A flag without a role has no sway modifier either, so its chord would equal the one
        // without that flag. The whole combination is dropped instead.
        if (!role) continue;
        for (const SwayLabelledKey& key : keys) {
            if (request.swallows && !request.swallows(flags, key.virtualKey)) continue;
            const SwayChord bySym = keysymChord(modifiers, key.keysym);
            const SwayChord byCode = keycodeChord(modifiers, key.keycode);
            const bool placed = !request.translates || request.translates(key.keysym);
            const SwayChord& chord = placed ? bySym : byCode;
            std::vector<const SwayConfigBinding*> holders;
            if (request.user) {
                // Both spellings are looked up, whichever one would be bound, since the user may
                // have bound the same key by keysym or by keycode.
                holders = request.user->holding(bySym);
                auto more = request.user->holding(byCode);
                holders.insert(holders.end(), more.begin(), more.end());
            }
            if (!holders.empty()) {
                const std::string name = chordDisplayName(flags, key.label);
                // Chords are reported by display name, once each, even if several keys share a
                // label; the place given is that of the first holder found.
                if (toldUser.insert(name).second) {
                    plan.userChords.push_back(name);
                    plan.userChordsWhere.push_back(name + ": " + holders.front()->where);
                }
                continue;
            }
            SwayPlannedBinding binding{
                chord, {*role, key.label, std::nullopt}, flags, key.virtualKey};
            // A focus target is added for the type modifier alone, as with a set modifier held the
            // same label means another action.
            if (set == 0 && request.firstKeys) {
                const auto target = request.firstKeys->find(key.label);
                if (target != request.firstKeys->end() && target->second != kNoWindow)
                    binding.action.focus = target->second;
            }
            // emplace keeps the first binding if two keys come to the same chord text.
            plan.bindings.emplace(chord.text(), std::move(binding));
        }
    }
    return plan;
}

std::vector<std::string> swayBindingChanges(const SwayBindingSet& installed,
                                            const SwayBindingSet& wanted) {
    std::vector<std::string> commands;
    for (const auto& [text, binding] : wanted) {
        const auto was = installed.find(text);
        // Only the action is compared: flags and virtualKey do not reach sway, so a difference in
        // them needs no command. With a and b installed, and b changed and c new in `wanted`, the
        // result is bind b, bind c, unbind a if `wanted` lacks it.
        if (was != installed.end() && was->second.action == binding.action) continue;
        if (auto command = sway_command::bind(binding.chord, binding.action))
            commands.push_back(std::move(*command));
    }
    for (const auto& [text, binding] : installed)
        if (!wanted.count(text))
            if (auto command = sway_command::unbind(binding.chord))
                commands.push_back(std::move(*command));
    return commands;
}

// With nothing wanted the bind loop is idle and the result is unbinds alone.
std::vector<std::string> swayUnbindAll(const SwayBindingSet& installed) {
    return swayBindingChanges(installed, {});
}

}  // namespace winhop::linux_host
