/*
 * Turns the words of one tokenized scenario line into typed values, and throws LineError when a
 * word is absent, malformed or left over. A WordReader moves one index forward over the line:
 * next() and id() take single words, then options() takes all that remain, or finish() rejects
 * them. parseInt32 stands apart from the other parsers: it returns no value on bad text and leaves
 * the complaint to its caller.
 */
#include "tools/winhop-sim/word_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "tools/winhop-sim/line_error.h"

namespace winhop::scenario {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool contains(std::initializer_list<std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

std::optional<std::string> Options::get(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

std::string Options::need(const std::string& key) const {
    auto value = get(key);
    if (!value) throw LineError("missing " + key + "=...");
    return *value;
}

// The reference points into the tokenized line, which the reader does not own, so that line must
// outlive both.
const Word& WordReader::next(std::string_view what) {
    if (atEnd()) throw LineError("missing " + std::string(what));
    return line_.words[next_++];
}

std::string WordReader::id(std::string_view what) {
    const Word& word = next(what);
    if (!isId(word.text))
        throw LineError(std::string(what) + " \"" + word.text +
                        "\" is not an ID (letters, digits, _ and -)");
    return word.text;
}

Options WordReader::options(std::initializer_list<std::string_view> keys,
                            std::initializer_list<std::string_view> flags, bool anyKey) {
    Options out;
    for (; !atEnd(); ++next_) {
        const Word& word = line_.words[next_];
        if (word.equals) {
            const std::string key = word.key();
            if (!anyKey && !contains(keys, key)) throw LineError("unknown word " + word.text);
            // emplace keeps the first value and reports the clash, so a=1 a=2 is an error rather
            // than a silent overwrite. A repeated flag is harmless, as flags form a set.
            if (!out.values.emplace(key, word.value()).second)
                throw LineError(key + "= is given twice");
        } else if (!word.quoted && contains(flags, word.text)) {
            // Quotes turn a word into plain text, so a quoted flag name falls through to the error
            // below.
            out.flags.insert(word.text);
        } else {
            throw LineError("expected K=V, got " + word.text);
        }
    }
    return out;
}

void WordReader::finish() const {
    if (!atEnd()) throw LineError("unexpected word " + peek().text);
}

bool isId(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// The shape is checked by hand because strtod alone would also take exponents, hex, "inf" and
// trailing text. "5." and ".5" pass; "-", "." and "+1" do not.
double parseNumber(const std::string& text, std::string_view what) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0 || i != text.size())
        throw LineError(std::string(what) + ": " + text + " is not a number");
    return std::strtod(text.c_str(), nullptr);
}

ScreenPoint parsePair(const std::string& text, std::string_view what) {
    const auto comma = text.find(',');
    // A second comma is refused here; an empty half, as in "3,", is left to parseNumber, which
    // throws.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        throw LineError(std::string(what) + ": " + text + " is not two numbers A,B");
    return {parseNumber(text.substr(0, comma), what), parseNumber(text.substr(comma + 1), what)};
}

std::optional<std::int32_t> parseInt32(const std::string& text) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    // Eleven digits always fit a long long, so strtoll cannot overflow before the range check.
    // Leading zeros count towards the limit.
    if (i == text.size() || text.size() - i > 11) return std::nullopt;
    for (std::size_t j = i; j < text.size(); ++j)
        if (!isDigit(text[j])) return std::nullopt;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace winhop::scenario
