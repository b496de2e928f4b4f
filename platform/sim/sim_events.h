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

    std::optional<ScreenPoint> pointerLocation() override;
    std::optional<ScreenPoint> pointerUnflippedLocation() override;
    bool createEventTap(std::uint64_t eventMask, EventSink& sink) override;
    void enableEventTap(bool enable) override;
    void captureKeys(const KeyCapture& capture) override { capture_ = capture; }
    // What the logic last asked to capture; none before it asked.
    const std::optional<KeyCapture>& capture() const { return capture_; }
    EventSink* sink() const { return sink_; }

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
    std::optional<KeyCapture> capture_;
};

}  // namespace winhop::sim
