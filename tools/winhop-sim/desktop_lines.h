#pragma once

#include "tools/winhop-sim/commands.h"
#include "tools/winhop-sim/session.h"

namespace winhop::scenario {

// Builds or changes the simulated desktop; throws LineError for a mistake in
// the scenario (an unknown ID, a name used twice).
void applyDesktopLine(const DesktopCommand& command, Session& session);

}  // namespace winhop::scenario
