// winhop-sim: runs a scenario file against winhop on the simulated desktop.
#include <iostream>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/sim/sim_host.h"
#include "tools/winhop-sim/runner.h"
#include "tools/winhop-sim/session.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: winhop-sim FILE.scn" << std::endl;
        return 2;
    }
    winhop::sim::SimHost host;
    winhop::Services services = host.services();
    winhop::SharedState state;
    winhop::Running running;
    winhop::scenario::Session session{host, winhop::Context{services, state}, running};
    return winhop::scenario::runScenario(argv[1], session, std::cout, std::cerr);
}
