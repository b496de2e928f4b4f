/*
 * Pins the exact wording winhop uses to report its modifier preferences: one line per role, and
 * the line printed when it is ready. The role tests build a PreferencesFile in memory, resolve all
 * four roles together and describe each from the file and that shared resolution. The ready line
 * is tested apart from this, straight from modifier flags. Roles are known by their index
 * throughout: 0 TypeKey, 1 SetKey_ActiveWindow, 2 SetKey_UnderMouse, 3 SetKey_SafariTab.
 */
#include "tools/winhop/preference_report.h"

#include <gtest/gtest.h>

#include "keyboard/modifier_flags.h"

namespace winhop::cli {
namespace {

using linux_host::PreferencesFile;
using linux_host::PreferencesFileState;

// A file holding `values` (none: the key is not there) for the four keys.
PreferencesFile fileWith(std::array<std::optional<std::string>, 4> values,
                         PreferencesFileState state = PreferencesFileState::Fine) {
    PreferencesFile file;
    file.path = "/p.conf";
    file.state = state;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // An empty optional leaves the role as PreferencesFile made it, which is how a missing key
        // differs from one with a bad value.
        if (!values[i]) continue;
        file.roles[i].present = true;
        file.roles[i].text = file.roles[i].written = *values[i];
    }
    return file;
}

std::vector<std::string> described(const PreferencesFile& file) {
    // Resolved once for the whole file, because one role's outcome can depend on another's, as in
    // a conflict.
    const auto resolution = linux_host::resolveModifierRoles(file);
    std::vector<std::string> lines;
    for (std::size_t role = 0; role < 4; ++role)
        lines.push_back(describeRole(file, resolution, role));
    return lines;
}

// What --check-config shows: the value, what winhop uses, the role and why.
TEST(DescribeRole, SaysWhatEachRoleUsesAndWhy) {
    // "Ctrl" is understood as Control, but SetKey_UnderMouse already has that by default, so
    // SetKey_SafariTab falls back to Alt. An unset role can therefore still cause a conflict.
    EXPECT_EQ(described(fileWith({"super", "4", std::nullopt, "Ctrl"})),
              (std::vector<std::string>{
                  "TypeKey = \"super\": Super, the type modifier (as written)",
                  "SetKey_ActiveWindow = \"4\": Shift, binds the focused window (the default: \"4\" names no "
                  "modifier)",
                  "SetKey_UnderMouse not set: Control, binds the window under the pointer (the default: not "
                  "in the file)",
                  "SetKey_SafariTab = \"Ctrl\": Alt, binds the browser tab (the default: in conflict with "
                  "SetKey_UnderMouse, both Control)",
              }));
    EXPECT_EQ(described(fileWith({"0", std::nullopt, std::nullopt, std::nullopt}))[0],
              "TypeKey = \"0\": Super, the type modifier (the default: Shift would eat capital letters)");
    // Here the first role gives way: 3 is Alt, the default of the unset SetKey_SafariTab, so
    // TypeKey returns to Super.
    EXPECT_EQ(described(fileWith({"3", std::nullopt, std::nullopt, std::nullopt}))[0],
              "TypeKey = \"3\": Super, the type modifier (the default: in conflict with SetKey_SafariTab, both "
              "Alt)");
    // The state of the file replaces "not in the file" as the reason.
    EXPECT_EQ(described(fileWith({}, PreferencesFileState::Folder))[3],
              "SetKey_SafariTab not set: Alt, binds the browser tab (the default: the file is a folder)");
    EXPECT_EQ(described(fileWith({"1"}))[1],
              "SetKey_ActiveWindow not set: Shift, binds the focused window (the default: not in the file)");
    EXPECT_EQ(describeDefault(3), "SetKey_SafariTab = 3: Alt, binds the browser tab");
}

TEST(ReadyLine, NamesTheModifiersThePreferencesChose) {
    // The arguments are the type modifier, then those for the focused window, the window under the
    // pointer and the browser tab. kFlagSecondaryFn is shown as Super.
    EXPECT_EQ(readyLine(kFlagSecondaryFn, kFlagShift, kFlagControl, kFlagAlternate),
              "ready; hold Super and type a key string; Super+Shift binds the focused window, "
              "Super+Control the window under the pointer, Super+Alt the browser's selected tab");
    EXPECT_EQ(readyLine(kFlagSecondaryFn, kFlagShift, kFlagControl, 0),
              "ready; hold Super and type a key string; Super+Shift binds the focused window, "
              "Super+Control the window under the pointer");
    // A 0 drops its binding from the sentence, and with one binding left there is no comma after
    // it.
    EXPECT_EQ(readyLine(kFlagControl, kFlagAlternate, 0, 0),
              "ready; hold Control and type a key string; Control+Alt binds the focused window");
    EXPECT_EQ(readyLine(kFlagSecondaryFn, 0, kFlagShift, 0),
              "ready; hold Super and type a key string; Super+Shift binds the window under the pointer");
    EXPECT_EQ(readyLine(kFlagSecondaryFn, 0, 0, kFlagAlternate),
              "ready; hold Super and type a key string; Super+Alt binds the browser's selected tab");
    // Without a type modifier there is nothing to hold, so the line has to say so even though two
    // bindings are set.
    EXPECT_NE(readyLine(0, kFlagShift, kFlagControl, 0).find("TypeKey names no modifier"), std::string::npos);
}

}  // namespace
}  // namespace winhop::cli
