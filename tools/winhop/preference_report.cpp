/*
 * Puts the state of the modifier preferences into words. describeRole explains one role by joining
 * what the file held with what the resolution chose, describeDefault gives the built-in choice,
 * and readyLine sums up the modifiers in use. A role is an index shared by the file's roles, the
 * resolution's roles and kModifierRoles, so the three must keep the same order.
 */
#include "tools/winhop/preference_report.h"

#include <utility>
#include <vector>

#include "keyboard/modifier_flags.h"

namespace winhop::cli {
namespace {

using linux_host::kModifierRoles;
using linux_host::ModifierSource;
using linux_host::PreferencesFileState;

std::string word(std::int32_t code) { return std::string(linux_host::modifierWord(code)); }

// Matches the whole mask, so zero or two flags together give "no modifier". The secondary Fn flag
// stands for Super here.
std::string modifierName(std::uint64_t mask) {
    switch (mask) {
        case kFlagShift: return "Shift";
        case kFlagSecondaryFn: return "Super";
        case kFlagControl: return "Control";
        case kFlagAlternate: return "Alt";
        default: return "no modifier";
    }
}

std::string whyMissing(PreferencesFileState state) {
    switch (state) {
        case PreferencesFileState::Folder: return "the default: the file is a folder";
        case PreferencesFileState::Unreadable: return "the default: the file cannot be read";
        case PreferencesFileState::Empty: return "the default: the file is empty";
        // A file that was read well can still lack the key, so Fine shares the plain answer with
        // Missing.
        case PreferencesFileState::Fine:
        case PreferencesFileState::Missing: break;
    }
    return "the default: not in the file";
}

}  // namespace

std::string describeRole(const linux_host::PreferencesFile& file,
                         const linux_host::ModifierResolution& resolution, std::size_t role) {
    const linux_host::ResolvedModifier& r = resolution.roles[role];
    const linux_host::StoredModifier& stored = file.roles[role];
    // A role resolved as Missing is shown as "not set", even if the file has an entry for it.
    const bool present = stored.present && r.source != ModifierSource::Missing;
    const std::string value = "\"" + stored.written + "\"";
    std::string why;
    switch (r.source) {
        case ModifierSource::AsWritten: why = "as written"; break;
        case ModifierSource::Missing: why = whyMissing(file.state); break;
        case ModifierSource::NotKnown: why = "the default: " + value + " names no modifier"; break;
        case ModifierSource::ShiftToType:
            why = "the default: Shift would eat capital letters";
            break;
        case ModifierSource::Collision: {
            // The stored text is decoded again because r.code is already the fallback, not the
            // modifier the two roles fought over. If it cannot be decoded, the ", both ..." part
            // is left out.
            const auto written =
                stored.text ? linux_host::modifierCodeFromText(*stored.text) : std::nullopt;
            why = "the default: in conflict with " +
                  std::string(kModifierRoles[r.collidedWith].key) +
                  (written ? ", both " + word(*written) : std::string());
            break;
        }
    }
    return std::string(kModifierRoles[role].key) + (present ? " = " + value : " not set") + ": " +
           word(r.code) + ", " + std::string(kModifierRoles[role].does) + " (" + why + ")";
}

std::string describeDefault(std::size_t role) {
    const linux_host::ModifierRole& r = kModifierRoles[role];
    return std::string(r.key) + " = " + std::to_string(r.defaultCode) + ": " + word(r.defaultCode) +
           ", " + std::string(r.does);
}

void warnAboutPreferences(linux_host::QtPreferences& preferences, const linux_host::HostLog& log) {
    for (const std::string& line : preferences.modifierRoles().lines) log.warn(line);
}

std::string readyLine(std::uint64_t typeKey, std::uint64_t activeWindow, std::uint64_t underMouse,
                      std::uint64_t browserTab) {
    // The binding chords all include the type modifier, so without it there is nothing further to
    // list.
    if (!typeKey)
        return "running, but TypeKey names no modifier: no key string can be typed (see winhop "
               "--check-config)";
    const std::string type = modifierName(typeKey);
    std::string line = "ready; hold " + type + " and type a key string";
    const std::pair<std::uint64_t, const char*> targets[] = {
        {activeWindow, "the focused window"},
        {underMouse, "the window under the pointer"},
        {browserTab, "the browser's selected tab"},
    };
    bool first = true;
    for (const auto& [modifier, target] : targets) {
        // A role without a modifier is left out. With Super to type, Shift for the focused window,
        // none for the pointer and Alt for the tab, the line ends "; Super+Shift binds the focused
        // window, Super+Alt the browser's selected tab".
        if (!modifier) continue;
        line += (first ? "; " : ", ") + type + "+" + modifierName(modifier) + (first ? " binds " : " ") +
                target;
        // Cleared only after a role is printed, so "binds" goes to the first one shown, even when
        // earlier roles were skipped.
        first = false;
    }
    return line;
}

}  // namespace winhop::cli
