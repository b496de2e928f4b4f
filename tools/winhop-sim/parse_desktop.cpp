/*
 * Turns the lines that describe the desktop into typed commands, without touching the desktop
 * itself. parseDesktopLine finds the parser for the first word in a table and lets it read the
 * remaining words through a WordReader. A first word that is not in the table gives nullopt, so
 * the caller can try other parsers, while a mistake in a known command is thrown as a LineError.
 * Whether a named window, group or application exists is decided only when the command is applied.
 */
#include <functional>
#include <map>

#include "tools/winhop-sim/line_error.h"
#include "tools/winhop-sim/parser.h"
#include "tools/winhop-sim/word_reader.h"

namespace winhop::scenario {
namespace {

// Both options are read as pairs, so the x and y of the size pair are the width and the height.
ScreenRect rectOf(const std::string& pos, const std::string& size) {
    const ScreenPoint at = parsePair(pos, "pos");
    const ScreenPoint extent = parsePair(size, "size");
    return {at.x, at.y, extent.x, extent.y};
}

ScreenRect rectOf(const Options& options) { return rectOf(options.need("pos"), options.need("size")); }

DesktopCommand screen(WordReader& words) {
    const double width = parseNumber(words.next("width").text, "width");
    const double height = parseNumber(words.next("height").text, "height");
    words.finish();
    return ScreenLine{width, height};
}

DesktopCommand process(WordReader& words) {
    ProcessLine line{words.next("process name").text};
    words.finish();
    return line;
}

DesktopCommand app(WordReader& words) {
    AppLine line{words.next("application name").text, std::nullopt};
    const Options options = words.options({"pid"});
    if (auto pid = options.get("pid")) {
        line.pid = parseInt32(*pid);
        // parseInt32 gives no value for a text it cannot take. Without this test such a pid would
        // look the same as a line with no pid= at all.
        if (!line.pid) throw LineError("pid: " + *pid + " is not a 32-bit integer");
    }
    return line;
}

DesktopCommand window(WordReader& words) {
    const std::string id = words.id("window ID");
    const Options options = words.options({"app", "pos", "size"});
    return WindowLine{id, options.need("app"), rectOf(options)};
}

DesktopCommand group(WordReader& words) {
    const std::string id = words.id("group ID");
    return GroupLine{id, words.options({"in"}).need("in")};
}

DesktopCommand tab(WordReader& words) {
    const std::string id = words.id("tab ID");
    // The second list holds words that are simply there or not, so selected is asked for with has
    // and carries no value.
    const Options options = words.options({"in", "pos", "size"}, {"selected"});
    return TabLine{id, options.need("in"), rectOf(options), options.has("selected")};
}

DesktopCommand child(WordReader& words) {
    ChildLine line;
    line.id = words.id("child ID");
    const Options options = words.options({"in", "role", "desc", "pos", "size"});
    line.parent = options.need("in");
    line.role = options.need("role");
    line.description = options.get("desc");
    const auto pos = options.get("pos");
    const auto size = options.get("size");
    // A child may come without a rectangle, but not with half of one. Past this test pos alone
    // tells whether both are there, so *size may be read below.
    if (pos.has_value() != size.has_value()) throw LineError("pos= and size= go together");
    if (pos) line.rect = rectOf(*pos, *size);
    return line;
}

DesktopCommand focus(WordReader& words) {
    const Word& what = words.next("what to focus");
    FocusLine line;
    // Quotes turn a keyword into a plain name: focus none clears the focus, focus "none" looks for
    // a window called none. The same holds for app.
    if (what.text == "none" && !what.quoted) {
        line.kind = FocusLine::Kind::None;
    } else if (what.text == "app" && !what.quoted) {
        line.kind = FocusLine::Kind::App;
        line.name = words.next("application name").text;
    } else {
        line.kind = FocusLine::Kind::Window;
        line.name = what.text;
    }
    words.finish();
    return line;
}

// Serves the commands that consist of one name. Line is brace-initialized from that text, so its
// first member must accept a string.
template <typename Line>
DesktopCommand oneName(WordReader& words, std::string_view what) {
    Line line{words.next(what).text};
    words.finish();
    return line;
}

DesktopCommand fail(WordReader& words) {
    FailLine line;
    // Read with next, whereas the lines that create an element read their new ID with id.
    line.id = words.next("element ID").text;
    line.attribute = words.next("attribute (or pid)").text;
    words.finish();
    return line;
}

DesktopCommand accessibility(WordReader& words) {
    const Word& state = words.next("off");
    if (state.text != "off") throw LineError("accessibility can only be switched off");
    words.finish();
    return AccessibilityOffLine{};
}

DesktopCommand pref(WordReader& words) {
    PrefLine line;
    line.key = words.next("preference key").text;
    const Word& value = words.next("preference value");
    words.finish();
    // The quotes decide the type: 5 becomes an integer, "5" a text, and an unquoted word that is
    // no 32-bit integer is refused instead of being taken as a text.
    if (value.quoted) {
        line.value = value.text;
    } else if (auto number = parseInt32(value.text)) {
        line.value = *number;
    } else {
        throw LineError("preference value: " + value.text +
                        " is neither a 32-bit integer nor a quoted text");
    }
    return line;
}

// Serves the commands that are complete with their first word.
template <typename Line>
DesktopCommand bare(WordReader& words) {
    words.finish();
    return Line{};
}

using DesktopParser = std::function<DesktopCommand(WordReader&)>;

// The first call builds the table and later calls share it. A new desktop command needs an entry
// here, or parseDesktopLine will not recognize its word.
const std::map<std::string, DesktopParser, std::less<>>& desktopParsers() {
    static const std::map<std::string, DesktopParser, std::less<>> parsers{
        {"screen", screen},
        {"process", process},
        {"app", app},
        {"window", window},
        {"group", group},
        {"tab", tab},
        {"child", child},
        {"focus", focus},
        {"select", [](WordReader& w) { return oneName<SelectLine>(w, "tab ID"); }},
        {"fail", fail},
        {"close", [](WordReader& w) { return oneName<CloseLine>(w, "window ID"); }},
        {"quit", [](WordReader& w) { return oneName<QuitLine>(w, "application name"); }},
        {"accessibility", accessibility},
        {"bundle", [](WordReader& w) { return oneName<BundleLine>(w, "bundle path"); }},
        {"nosound", bare<NoSoundLine>},
        {"pref", pref},
        {"prefs-file", bare<PrefsFileLine>},
    };
    return parsers;
}

}  // namespace

std::optional<DesktopCommand> parseDesktopLine(const TokenizedLine& line) {
    // at(0) throws std::out_of_range for a line without words, so blank lines must be sorted out
    // before; the runner does that.
    auto parser = desktopParsers().find(line.words.at(0).text);
    if (parser == desktopParsers().end()) return std::nullopt;
    WordReader words(line);
    return parser->second(words);
}

}  // namespace winhop::scenario
