#pragma once

#include <string>

#include "tools/winhop-sim/commands.h"
#include "tools/winhop-sim/session.h"

namespace winhop::scenario {

// The one line that a `show` prints.
std::string answer(const ShowLine& question, Session& session);

}  // namespace winhop::scenario
