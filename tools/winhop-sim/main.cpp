// winhop-sim: runs a scenario file against winhop on the simulated desktop.
#include <cstring>
#include <iostream>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/sim/sim_host.h"
#include "tools/winhop-sim/runner.h"
#include "tools/winhop-sim/session.h"

namespace {

constexpr const char* kUsage =
    "Usage: winhop-sim FILE.scn\n"
    "\n"
    "Replays a scenario file against winhop on a simulated desktop, without a\n"
    "display. Each command is echoed as \"> COMMAND\", followed by what winhop did,\n"
    "indented; the expect lines check it. docs/scenarios.md describes the format.\n"
    "\n"
    "Exit status: 0 every check held, 1 one did not (each failure on stderr as\n"
    "FILE:LINE: expected ...), 2 the file cannot be read or a line cannot be\n"
    "understood.\n";

}  // namespace

int main(int argc, char** argv) {
    // Help that was asked for goes to standard output with status 0; a wrong argument count below
    // goes to standard error with status 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << "usage: winhop-sim FILE.scn (see winhop-sim --help)" << std::endl;
        return 2;
    }
    // The session keeps references to host and running, and its context is built from services and
    // state. All four are therefore declared before it and live until the run is over.
    winhop::sim::SimHost host;
    winhop::Services services = host.services();
    winhop::SharedState state;
    winhop::Running running;
    winhop::scenario::Session session{host, winhop::Context{services, state}, running};
    // The run's result is the exit status as it stands: 0, 1 or 2.
    return winhop::scenario::runScenario(argv[1], session, std::cout, std::cerr);
}
