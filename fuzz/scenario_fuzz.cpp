// Scenario text into the runner: whatever the text, the run ends with 0, 1 or
// 2 and nothing crashes, leaks or trips a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/sim/sim_host.h"
#include "tools/winhop-sim/runner.h"
#include "tools/winhop-sim/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    std::ostringstream err;
    winhop::sim::SimHost host;
    winhop::Services services = host.services();
    winhop::SharedState state;
    winhop::Running running;
    winhop::scenario::Session session{host, winhop::Context{services, state}, running};
    const int status = winhop::scenario::runScenarioStream(in, "fuzz.scn", session, out, err);
    if (status < 0 || status > 2) std::abort();
    // Every run that stopped on a line says which line and why.
    if (status == 2 && err.str().rfind("fuzz.scn:", 0) != 0) std::abort();
    return 0;
}
