/*
 * Splits INI text into lines and gathers the values of the general section, keeping repeats of a
 * key in order. A flag follows the section headers and starts out true, so that lines before the
 * first header count.
 */
#include "platform/linux/common/ini_general_keys.h"

namespace winhop::linux_host {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    // For " ab " the first kept index is 1 and the last 2, so 2 - 1 + 1 = 2 characters remain.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool isGeneral(std::string_view section) {
    constexpr std::string_view kGeneral = "general";
    if (section.size() != kGeneral.size()) return false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        // Lowered by hand in ASCII, so the locale has no say.
        const char c = section[i] >= 'A' && section[i] <= 'Z'
                           ? static_cast<char>(section[i] - 'A' + 'a')
                           : section[i];
        if (c != kGeneral[i]) return false;
    }
    return true;
}

// The value up to a comment outside quotes, without one pair of quotes.
std::string valueOf(std::string_view text) {
    // Inside quotes a semicolon is part of the value: "a;b" ; note gives a;b.
    bool quoted = false;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        if (text[end] == '"') quoted = !quoted;
        if (text[end] == ';' && !quoted) break;
    }
    std::string_view value = trimmed(text.substr(0, end));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace

IniEntries generalSectionEntries(std::string_view text) {
    IniEntries entries;
    bool general = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // npos + 1 would wrap to 0 and start the text over without end, hence the separate case
        // for a last line with no line break.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // In "[General]" the bracket closes at index 8, leaving 7 characters; without one the
            // name runs to the end of the line.
            general = isGeneral(
                trimmed(line.substr(1, close == std::string_view::npos ? close : close - 1)));
            continue;
        }
        const auto eq = line.find('=');
        if (!general || eq == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, eq));
        if (!key.empty()) entries[std::string(key)].push_back(valueOf(line.substr(eq + 1)));
    }
    return entries;
}

}  // namespace winhop::linux_host
