/*
 * Decides what kind of command a tokenized line is. parseLine refuses a quoted first word, then
 * asks the check, show, desktop and running parsers in turn and takes the first answer. A parser
 * gives nullopt only for a word that is not its own and throws for a mistake in one that is, so a
 * faulty known command is never reported as an unknown word.
 */
#include "tools/winhop-sim/parser.h"

#include <array>
#include <utility>

#include "tools/winhop-sim/line_error.h"
#include "tools/winhop-sim/word_reader.h"

namespace winhop::scenario {
namespace {

constexpr std::array<std::pair<std::string_view, ShowLine::What>, 8> kShowables{{
    {"bindings", ShowLine::What::Bindings},
    {"state", ShowLine::What::State},
    {"overlay", ShowLine::What::Overlay},
    {"masks", ShowLine::What::Masks},
    {"prefs", ShowLine::What::Prefs},
    {"icon", ShowLine::What::Icon},
    {"focus", ShowLine::What::Focus},
    {"handles", ShowLine::What::Handles},
}};

ShowLine parseShow(const TokenizedLine& line) {
    WordReader words(line);
    const Word& what = words.next("what to show");
    words.finish();
    for (const auto& [name, showable] : kShowables)
        if (!what.quoted && what.text == name) return ShowLine{showable};
    throw LineError("cannot show " + what.text);
}

std::optional<Check> parseCheck(const TokenizedLine& line) {
    const std::string& word = line.words[0].text;
    if (word == "expect" || word == "expect-not") {
        // The rest of the line is kept as text, not as words, so quotes and inner blanks in the
        // expected effect count as written.
        if (line.rest.empty()) throw LineError("missing the effect line to look for");
        if (word == "expect") return ExpectLine{line.rest};
        return ExpectNotLine{line.rest};
    }
    if (word == "expect-nothing") {
        WordReader(line).finish();
        return ExpectNothingLine{};
    }
    return std::nullopt;
}

}  // namespace

bool isCheckLine(const TokenizedLine& line) {
    if (line.empty() || line.words[0].quoted) return false;
    // These words must match those of parseCheck: the runner uses this test to decide which lines
    // still count after the program has terminated.
    const std::string& word = line.words[0].text;
    return word == "expect" || word == "expect-not" || word == "expect-nothing";
}

Command parseLine(const TokenizedLine& line) {
    const Word& first = line.words.at(0);
    if (first.quoted) throw LineError("unknown word \"" + first.text + "\"");
    if (auto check = parseCheck(line)) return *check;
    if (first.text == "show") return parseShow(line);
    if (auto desktop = parseDesktopLine(line)) return *desktop;
    if (auto running = parseRunningLine(line)) return *running;
    throw LineError("unknown word " + first.text);
}

}  // namespace winhop::scenario
