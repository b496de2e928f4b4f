/*
 * Cuts a configuration's text into lines, lines into arguments, and puts variables' values into
 * arguments, without knowing what a command means. The free functions keep no state and build on
 * one another's output. SwayVariables remembers what was set so far, so a variable must be set
 * before replace() meets its name; a later value does not reach text already replaced.
 */
#include "platform/linux/sway/sway_config_text.h"

#include <algorithm>

namespace winhop::linux_host {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::vector<SwayConfigLine> swayConfigLines(std::string_view text) {
    std::vector<std::string_view> raw;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        raw.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<SwayConfigLine> lines;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const int first = static_cast<int>(i) + 1;
        std::string line(raw[i]);
        // sway looks at the line's very first byte for a comment here.
        const bool comment = !line.empty() && line[0] == '#';
        // The next line is appended as it stands, indentation included, and the result is tested
        // again, so a chain of continued lines becomes one. A backslash that ends the last line is
        // just dropped.
        while (!comment && !line.empty() && line.back() == '\\') {
            line.pop_back();
            if (i + 1 >= raw.size()) break;
            line.append(raw[++i]);
        }
        lines.push_back({trimmed(line), first});
    }
    return lines;
}

std::vector<std::string> splitSwayArgs(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inToken = false, inString = false, inChar = false, inBrackets = false, escaped = false;
    // `[title="a ]b"] focus` gives two arguments: the first space and the first ] are inside the
    // string, the second ] closes the bracket, and the space after it splits.
    for (char c : line) {
        const bool quoted = inString || inChar || inBrackets || escaped;
        if (!quoted && isSpace(c)) {
            if (inToken) args.push_back(std::move(current));
            current.clear();
            inToken = false;
            continue;
        }
        inToken = true;
        if (c == '"' && !inChar && !escaped) {
            inString = !inString;
        } else if (c == '\'' && !inString && !escaped) {
            inChar = !inChar;
        } else if (c == '[' && !inString && !inChar && !inBrackets && !escaped) {
            inBrackets = true;
        } else if (c == ']' && !inString && !inChar && inBrackets && !escaped) {
            inBrackets = false;
        }
        // An escape lasts for one character: in `\\` the second backslash is itself escaped, so it
        // does not escape what follows.
        escaped = c == '\\' && !escaped;
        current += c;
    }
    if (inToken) args.push_back(std::move(current));
    return args;
}

std::string joinSwayArgs(const std::vector<std::string>& args, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) {
        if (i > from) out += ' ';
        out += args[i];
    }
    return out;
}

std::string stripSwayQuotes(std::string_view argument) {
    if (argument.size() >= 2 && (argument.front() == '"' || argument.front() == '\'') &&
        argument.back() == argument.front())
        return std::string(argument.substr(1, argument.size() - 2));
    return std::string(argument);
}

void SwayVariables::set(std::string name, std::string value) {
    if (name.empty() || name[0] != '$') name.insert(name.begin(), '$');
    auto same = std::find_if(byLength_.begin(), byLength_.end(),
                             [&](const auto& known) { return known.first == name; });
    if (same != byLength_.end()) {
        same->second = std::move(value);
        return;
    }
    byLength_.emplace_back(std::move(name), std::move(value));
    // With $m and $mode both set, $mode must be tried first, or "$mode" would become the value of
    // $m followed by "ode".
    std::stable_sort(byLength_.begin(), byLength_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string SwayVariables::replace(std::string_view argument) const {
    std::string out;
    for (std::size_t i = 0; i < argument.size();) {
        const char c = argument[i];
        if (c != '$') {
            out += c;
            ++i;
            continue;
        }
        // `\$mod` keeps both the backslash and the name, but in `\\$mod` the backslash is itself
        // escaped and $mod is replaced.
        if (i > 0 && argument[i - 1] == '\\' && !(i > 1 && argument[i - 2] == '\\')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < argument.size() && argument[i + 1] == '$') {
            out += '$';
            i += 2;
            continue;
        }
        const std::string_view rest = argument.substr(i);
        auto match = std::find_if(byLength_.begin(), byLength_.end(), [&](const auto& variable) {
            return rest.substr(0, variable.first.size()) == variable.first;
        });
        if (match == byLength_.end()) {
            out += c;
            ++i;
            continue;
        }
        out += match->second;
        // Moves past the name in the argument; the value just added is not scanned, so a $ inside
        // it stays.
        i += match->first.size();
    }
    return out;
}

}  // namespace winhop::linux_host
