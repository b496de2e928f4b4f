#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/sim/sim_host.h"

namespace winhop::fuzz {

// Drives the event callback on a small simulated desktop with a stream of
// choices (from a fuzzer's bytes or a random generator): modifier changes,
// key-downs, pointer moves, tap switch-offs, and now and then a window that
// closes, opens or takes the focus. After every step it checks what must
// always hold, and aborts with a message when something does not.
class EventDriver {
public:
    // Gives a number below `bound` (bound > 0).
    using Choice = std::function<std::uint64_t(std::uint64_t bound)>;

    EventDriver();
    void step(const Choice& choose);
    void checkInvariants() const;
    std::uint64_t steps() const { return steps_; }
    std::size_t bindings() const { return state_.keyWindows.size(); }

private:
    void desktopChange(const Choice& choose);
    [[noreturn]] void broken(const std::string& what) const;

    sim::SimHost host_;
    Services services_ = host_.services();
    SharedState state_;
    Running running_;
    Context context_{services_, state_};
    std::uint64_t held_ = 0;
    std::vector<std::string> windows_;  // live windows
    int opened_ = 0;
    std::uint64_t steps_ = 0;
};

}  // namespace winhop::fuzz
