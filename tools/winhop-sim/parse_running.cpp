/*
 * Turns the lines that start the program or send it an event, a notification, a menu choice or a
 * link click into typed commands. parseRunningLine compares the first word with those it knows,
 * reads the rest through a WordReader and gives nullopt for a foreign word. Modifier names become
 * flag bits and key names become codes here, so a misspelled one is a LineError before anything
 * reaches the program.
 */
#include <array>
#include <utility>

#include "app/companion_channel.h"
#include "app/status_menu.h"
#include "keyboard/modifier_flags.h"
#include "text/utf.h"
#include "tools/winhop-sim/key_names.h"
#include "tools/winhop-sim/line_error.h"
#include "tools/winhop-sim/parser.h"
#include "tools/winhop-sim/word_reader.h"

namespace winhop::scenario {
namespace {

constexpr std::array<std::pair<std::string_view, std::uint64_t>, 6> kModifiers{{
    {"shift", kFlagShift},
    {"fn", kFlagSecondaryFn},
    {"control", kFlagControl},
    {"option", kFlagAlternate},
    {"command", kFlagCommand},
    {"capslock", kFlagAlphaShift},
}};

// A quoted word matches no modifier, so press "shift" is refused although press shift is fine.
std::uint64_t modifierFlag(const Word& word) {
    for (const auto& [name, flag] : kModifiers)
        if (!word.quoted && word.text == name) return flag;
    throw LineError("unknown modifier " + word.text +
                    " (shift, fn, control, option, command or capslock)");
}

ScreenPoint point(WordReader& words) {
    const double x = parseNumber(words.next("x").text, "x");
    const double y = parseNumber(words.next("y").text, "y");
    words.finish();
    return {x, y};
}

NotifyLine notify(WordReader& words) {
    // No option names are listed, because keys other than name and object are the sender's own and
    // become the user info.
    Options options = words.options({}, {}, true);
    NotifyLine line;
    line.name = options.get("name").value_or(utf8FromUtf16(kCompanionNotificationName));
    line.object = options.get("object").value_or(utf8FromUtf16(kCompanionObject));
    // Taken out so that only the sender's own keys remain. With name=a x=1 the user info holds
    // just x; with name=a alone it stays unset.
    options.values.erase("name");
    options.values.erase("object");
    if (!options.values.empty()) line.userInfo = std::move(options.values);
    return line;
}

// One word: a title with a blank is quoted ("Hide Icon").
MenuLine menu(WordReader& words) {
    MenuLine line{words.next("menu entry").text};
    if (!words.atEnd()) {
        // Gathers the remaining words so the message can show the line as it should be written:
        // menu Hide Icon is answered with menu "Hide Icon".
        std::string written = line.entry;
        while (!words.atEnd()) written += " " + words.next("menu entry").text;
        throw LineError("a menu entry with a blank is quoted: menu \"" + written + "\"");
    }
    const std::u16string title = utf16FromUtf8(line.entry);
    // Compared exactly, so case counts. Only the title is checked here; the entry itself is looked
    // up in the menu when the command runs.
    if (title != kHideIconTitle && title != kAboutTitle && title != kQuitTitle)
        throw LineError("the menu has no entry \"" + line.entry +
                        "\" (Hide Icon, About winhop, Quit)");
    return line;
}

}  // namespace

std::optional<RunningCommand> parseRunningLine(const TokenizedLine& line) {
    const std::string& command = line.words.at(0).text;
    WordReader words(line);
    if (command == "start" || command == "link") {
        words.finish();
        if (command == "start") return StartLine{};
        return LinkLine{};
    }
    if (command == "press" || command == "release") {
        ModifierLine modifierLine{command == "press", 0};
        // The body runs before the end test, so at least one modifier is asked for. The flags are
        // OR-ed together, which makes a repeated modifier harmless.
        do modifierLine.flags |= modifierFlag(words.next("modifier"));
        while (!words.atEnd());
        return modifierLine;
    }
    if (command == "key") {
        const Word& name = words.next("key name");
        words.finish();
        const auto code = virtualKeyCode(name.text);
        // A quoted name is refused even when the table knows it.
        if (!code || name.quoted) throw LineError("unknown key name " + name.text);
        return KeyLine{name.text, *code};
    }
    if (command == "pointer" || command == "drag") {
        const ScreenPoint at = point(words);
        return PointerLine{at.x, at.y, command == "drag"};
    }
    if (command == "tap-off") {
        const Word& why = words.next("timeout or user");
        words.finish();
        if (why.text != "timeout" && why.text != "user")
            throw LineError("tap-off takes timeout or user, not " + why.text);
        // Only the two accepted words get this far, so one comparison settles which it was.
        return TapOffLine{why.text == "timeout"};
    }
    if (command == "notify") return notify(words);
    if (command == "menu") return menu(words);
    return std::nullopt;
}

}  // namespace winhop::scenario
