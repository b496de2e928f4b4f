#pragma once

#include <cstdint>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/sim/sim_host.h"

namespace winhop::scenario {

// What the lines of one scenario work on: the simulated desktop, the program
// running on it, and the modifiers the simulated person holds.
struct Session {
    sim::SimHost& host;
    Context program;
    Running& running;
    std::uint64_t heldFlags = 0;
    bool started = false;
};

}  // namespace winhop::scenario
