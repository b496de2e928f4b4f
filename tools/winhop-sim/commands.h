/*
 * Defines the parsed form of a scenario line, with one small struct for each kind. The structs are
 * grouped into variants for the desktop, running the program and checking, and Command holds one
 * of these groups or a ShowLine. Code that handles a Command therefore picks the group first and
 * the exact line second. They are plain data and do not check their own contents.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "window_access/geometry.h"

namespace winhop::scenario {

// What one line of a scenario asks for, as the parser understood it.

// The desktop.
struct ScreenLine { double width = 0, height = 0; };
struct ProcessLine { std::string name; };
// An empty pid means that none was given, which differs from a pid of 0.
struct AppLine { std::string name; std::optional<std::int32_t> pid; };
struct WindowLine { std::string id, app; ScreenRect rect; };
struct GroupLine { std::string id, window; };
struct TabLine { std::string id, group; ScreenRect rect; bool selected = false; };
// The optional parts keep a child without a description or rectangle distinct from one with empty
// values.
struct ChildLine {
    std::string id, parent, role;
    std::optional<std::string> description;
    std::optional<ScreenRect> rect;
};
struct FocusLine {
    enum class Kind { Window, App, None } kind = Kind::None;
    std::string name;
};
struct SelectLine { std::string tab; };
struct FailLine { std::string id, attribute; };  // attribute "pid": the process id
struct CloseLine { std::string window; };
struct QuitLine { std::string app; };
// Structs without members carry their whole meaning in their type, which is what the variant
// records.
struct AccessibilityOffLine {};
struct BundleLine { std::string path; };
struct NoSoundLine {};
// Text is a std::string here, while the simulated store keeps UTF-16, so it needs converting on
// the way.
struct PrefLine { std::string key; std::variant<std::int32_t, std::string> value; };
struct PrefsFileLine {};

using DesktopCommand =
    std::variant<ScreenLine, ProcessLine, AppLine, WindowLine, GroupLine, TabLine, ChildLine,
                 FocusLine, SelectLine, FailLine, CloseLine, QuitLine, AccessibilityOffLine,
                 BundleLine, NoSoundLine, PrefLine, PrefsFileLine>;

// Running the program.
struct StartLine {};
struct ModifierLine { bool down = true; std::uint64_t flags = 0; };
struct KeyLine { std::string name; std::int64_t code = 0; };
struct PointerLine { double x = 0, y = 0; bool drag = false; };
struct TapOffLine { bool byTimeout = true; };
struct NotifyLine {
    std::string name, object;
    // No map at all and a map without entries are two different cases.
    std::optional<std::map<std::string, std::string>> userInfo;
};
struct MenuLine { std::string entry; };
struct LinkLine {};

using RunningCommand = std::variant<StartLine, ModifierLine, KeyLine, PointerLine, TapOffLine,
                                    NotifyLine, MenuLine, LinkLine>;

// Asking.
struct ShowLine {
    // This member has no default, so set it when creating a ShowLine. A new kind also needs a case
    // in answer().
    enum class What { Bindings, State, Overlay, Masks, Prefs, Icon, Focus, Handles } what;
};

// Checking the effects of the nearest command above.
struct ExpectLine { std::string line; };
struct ExpectNotLine { std::string line; };
// Not the same as a missing check: it fails as soon as the command has one effect.
struct ExpectNothingLine {};

using Check = std::variant<ExpectLine, ExpectNotLine, ExpectNothingLine>;

using Command = std::variant<DesktopCommand, RunningCommand, ShowLine, Check>;

}  // namespace winhop::scenario
