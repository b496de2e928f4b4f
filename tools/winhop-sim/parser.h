#pragma once

#include <optional>

#include "tools/winhop-sim/commands.h"
#include "tools/winhop-sim/tokenizer.h"

namespace winhop::scenario {

// The command of a line that has words; throws LineError with a plain reason
// for a line that cannot be understood.
Command parseLine(const TokenizedLine& line);

// Each part answers only for its own command words, none for the others.
std::optional<DesktopCommand> parseDesktopLine(const TokenizedLine& line);
std::optional<RunningCommand> parseRunningLine(const TokenizedLine& line);

// True when the line's first word is expect, expect-not or expect-nothing.
bool isCheckLine(const TokenizedLine& line);

}  // namespace winhop::scenario
