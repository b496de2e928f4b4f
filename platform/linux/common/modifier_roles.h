#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winhop::linux_host {

// The preferences file is edited by hand, and a modifier chosen wrongly there
// eats keystrokes: Shift as the type modifier swallows every capital letter,
// and a type modifier that is also a set modifier breaks binding and takes
// Alt menus away from applications. So the Linux host hands the logic codes
// resolved here, never the file's text: every role gets a modifier of its own,
// Shift never types, and what could not be used as written takes the role's
// default, with a line that says so.

// The four roles in the order start-up reads them; the keys are the file's.
struct ModifierRole {
    std::string_view key;
    std::int32_t defaultCode;
    std::string_view does;  // "binds the focused window"
};
inline constexpr std::array<ModifierRole, 4> kModifierRoles{{
    {"TypeKey", 1, "the type modifier"},
    {"SetKey_ActiveWindow", 0, "binds the focused window"},
    {"SetKey_UnderMouse", 2, "binds the window under the pointer"},
    {"SetKey_SafariTab", 3, "binds the browser tab"},
}};
inline constexpr std::int32_t kShiftCode = 0;

// The role of a file key, or none for any other key.
std::optional<std::size_t> modifierRoleIndex(std::string_view key);

// "Shift", "Super", "Control", "Alt" for the codes 0 to 3.
std::string_view modifierWord(std::int32_t code);

// The code a value names: 0 to 3, or a modifier's name (Shift, Super,
// Control or Ctrl, Alt) in any case; blanks around it are ignored.
std::optional<std::int32_t> modifierCodeFromText(std::string_view text);

// What the file holds for one key.
struct StoredModifier {
    bool present = false;
    // The value when it is one text (or a number set in this process); none
    // when the file holds something else there, such as a list.
    std::optional<std::string> text;
    std::string written;              // as the file spells it, for what is said
    std::vector<std::string> copies;  // each value, when the key is there more than once
};

enum class PreferencesFileState { Fine, Missing, Folder, Unreadable, Empty };

struct PreferencesFile {
    PreferencesFileState state = PreferencesFileState::Fine;
    std::string path;
    std::string readError;                // for Unreadable: why, as the system says it
    std::array<StoredModifier, 4> roles;  // in kModifierRoles' order
};

// Why a role has the modifier it has.
enum class ModifierSource {
    AsWritten,
    Missing,      // not in the file, or the file cannot be used
    NotKnown,     // a value that names no modifier
    ShiftToType,  // TypeKey names Shift
    Collision,    // the modifier is another role's too
};

struct ResolvedModifier {
    std::int32_t code = 0;
    ModifierSource source = ModifierSource::Missing;
    std::size_t collidedWith = 0;  // for Collision: the other role's index
};

struct ModifierResolution {
    std::array<ResolvedModifier, 4> roles;
    // One line for each thing that could not be used as written (without
    // the program's name), in the order found.
    std::vector<std::string> lines;
};

// Every role a modifier of its own, none of them read from a value that
// names no modifier, and Shift never the type modifier. Refused values and
// both roles of a collision take their defaults, again until no two roles
// share a modifier (the defaults share none).
ModifierResolution resolveModifierRoles(const PreferencesFile& file);

}  // namespace winhop::linux_host
