#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/winhop-sim/commands.h"

namespace winhop::scenario {

// A command that ran, with what it did: the lines that checks below it look at.
struct CommandRecord {
    int lineNumber = 0;
    std::string code;  // as written, trimmed
    std::vector<std::string> effects;
    // The next `expect` looks from here on: just after the line matched by the
    // previous `expect` on this command.
    std::size_t position = 0;
};

// None when the check holds; otherwise what was expected followed by the
// effects the command actually had, one line each.
std::optional<std::string> check(const Check& check, CommandRecord& command);

}  // namespace winhop::scenario
