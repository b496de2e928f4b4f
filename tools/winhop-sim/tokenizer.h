#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winhop::scenario {

// One word of a scenario line, with its quotes taken off and its escapes (\" and
// a doubled backslash) resolved. A K=V word keeps both halves in `text`; `equals`
// says where the '=' is, and is only set when the '=' stood outside quotes.
struct Word {
    std::string text;
    bool quoted = false;  // the word, or the value after its '=', was quoted
    std::optional<std::size_t> equals;

    std::string key() const { return text.substr(0, *equals); }
    std::string value() const { return text.substr(*equals + 1); }
};

struct TokenizedLine {
    std::string code;  // the line without its comment, blanks at its ends trimmed
    std::string rest;  // what follows the first word, likewise, exactly as written
    std::vector<Word> words;

    bool empty() const { return words.empty(); }
};

// Splits a line into words; blanks separate them and '#' outside quotes starts
// a comment. Throws LineError on an unterminated quote, an unknown escape, or
// a quote in the middle of a word.
TokenizedLine tokenize(std::string_view line);

}  // namespace winhop::scenario
