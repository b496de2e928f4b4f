#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace winhop::linux_host {

// sway's configuration as its reader sees the text, before any command
// means anything: lines, arguments, variables.

struct SwayConfigLine {
    std::string text;  // without the whitespace around it
    int number = 0;    // of its first line in the file, from 1
};

// The file's lines, a line that ends in a backslash joined to the next (a
// comment's is not), each trimmed; blank lines and comments are kept for
// the caller to skip, as a brace on its own line must follow its block's
// line with nothing but blank lines between.
std::vector<SwayConfigLine> swayConfigLines(std::string_view text);

// A command split into its arguments as sway splits it: at whitespace
// outside quotes ("..." and '...'), brackets and escapes; the quotes stay.
std::vector<std::string> splitSwayArgs(std::string_view line);
std::string joinSwayArgs(const std::vector<std::string>& args, std::size_t from = 0);
// One pair of quotes around the whole, if there is one.
std::string stripSwayQuotes(std::string_view argument);

// `set $name value`: each $name in an argument is replaced, the longest
// name that matches first, `$$` stands for "$" and `\$` is left alone.
class SwayVariables {
public:
    void set(std::string name, std::string value);
    std::string replace(std::string_view argument) const;

private:
    std::vector<std::pair<std::string, std::string>> byLength_;  // longest name first
};

}  // namespace winhop::linux_host
