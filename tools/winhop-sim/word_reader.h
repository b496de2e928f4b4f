#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tools/winhop-sim/tokenizer.h"
#include "window_access/geometry.h"

namespace winhop::scenario {

// The K=V words and bare flag words at the end of a line.
struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    std::optional<std::string> get(const std::string& key) const;
    std::string need(const std::string& key) const;  // throws "missing KEY=..."
    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// Walks the words of a line after its command word; every complaint is a
// LineError with a plain reason.
class WordReader {
public:
    explicit WordReader(const TokenizedLine& line) : line_(line) {}

    bool atEnd() const { return next_ >= line_.words.size(); }
    const Word& peek() const { return line_.words[next_]; }
    const Word& next(std::string_view what);  // throws "missing WHAT"
    std::string id(std::string_view what);    // the next word, which must be an ID
    // Everything left: K=V words with these keys (any key when `anyKey`) and the
    // bare words in `flags`.
    Options options(std::initializer_list<std::string_view> keys,
                    std::initializer_list<std::string_view> flags = {}, bool anyKey = false);
    void finish() const;  // throws when a word is left over

private:
    const TokenizedLine& line_;
    std::size_t next_ = 1;
};

// Scenario IDs: letters, digits, '_' and '-'.
bool isId(std::string_view text);
// A decimal number, optionally negative, with or without decimals.
double parseNumber(const std::string& text, std::string_view what);
// "X,Y" (also "W,H").
ScreenPoint parsePair(const std::string& text, std::string_view what);
// A decimal integer with an optional minus sign that fits 32 bits.
std::optional<std::int32_t> parseInt32(const std::string& text);

}  // namespace winhop::scenario
