#pragma once

#include "tools/winhop-sim/commands.h"
#include "tools/winhop-sim/session.h"

namespace winhop::scenario {

// Starts the program or hands it one event, message or click; what it does is
// recorded in the host's effect log.
void runProgramLine(const RunningCommand& command, Session& session);

}  // namespace winhop::scenario
