#pragma once

#include <optional>

#include "platform/sim/effect_log.h"
#include "platform/sim/sim_desktop.h"
#include "window_access/event_services.h"

namespace winhop::sim {

// The pointer and the event tap of the simulated desktop. Events are handed to
// the tap's sink one at a time, as the desktop's own stream would.
class SimEvents : public EventServices {
public:
    SimEvents(SimDesktop& desktop, EffectLog& log) : desktop_(desktop), log_(log) {}

    ScreenPoint pointerLocation() override { return desktop_.pointer(); }
    ScreenPoint pointerUnflippedLocation() override;
    bool createEventTap(std::uint64_t eventMask, EventSink& sink) override;
    void enableEventTap(bool enable) override;

    // The callback's answer, or none when no enabled tap wants this event.
    std::optional<EventDisposition> deliver(const Event& event);
    // The system switches the tap off and tells the callback so.
    void switchOff(EventType notice);

private:
    SimDesktop& desktop_;
    EffectLog& log_;
    EventSink* sink_ = nullptr;
    std::uint64_t mask_ = 0;
    bool enabled_ = false;
};

}  // namespace winhop::sim
