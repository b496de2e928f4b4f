#pragma once

#include <iosfwd>
#include <string>

#include "tools/winhop-sim/session.h"

namespace winhop::scenario {

// Runs the scenario file at `path` line by line: echoes each command and its
// effects to `out`, reports failed checks and lines it cannot understand to
// `err`. Gives the exit status: 0 when every check held, 1 when one did not,
// 2 when the file cannot be read or a line cannot be understood.
int runScenario(const std::string& path, Session& session, std::ostream& out, std::ostream& err);
// The same for a scenario already open; `name` stands for the file in messages.
int runScenarioStream(std::istream& in, const std::string& name, Session& session,
                      std::ostream& out, std::ostream& err);

}  // namespace winhop::scenario
