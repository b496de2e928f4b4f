/*
 * Reports the simulated pointer and passes events to a single tap. A tap must be created and then
 * enabled before deliver reaches its sink.
 */
#include "platform/sim/sim_events.h"

namespace winhop::sim {

std::optional<ScreenPoint> SimEvents::pointerLocation() {
    if (!desktop_.pointerKnown()) return std::nullopt;
    return desktop_.pointer();
}

std::optional<ScreenPoint> SimEvents::pointerUnflippedLocation() {
    if (!desktop_.pointerKnown()) return std::nullopt;
    const ScreenPoint p = desktop_.pointer();
    // Measures y from the bottom edge: on a screen 900 high, y 100 becomes 800.
    return ScreenPoint{p.x, desktop_.screen().height - p.y};
}

bool SimEvents::createEventTap(std::uint64_t eventMask, EventSink& sink) {
    sink_ = &sink;
    mask_ = eventMask;
    return true;
}

void SimEvents::enableEventTap(bool enable) {
    if (!sink_) return;
    enabled_ = enable;
    if (enable) log_.add("tap enabled");
}

std::optional<EventDisposition> SimEvents::deliver(const Event& event) {
    if (!sink_ || !enabled_) return std::nullopt;
    // Each event type owns the mask bit of its number.
    if (!(mask_ & (std::uint64_t{1} << static_cast<std::uint32_t>(event.type)))) return std::nullopt;
    return sink_->handleEvent(event);
}

void SimEvents::switchOff(EventType notice) {
    if (!sink_ || !enabled_) return;
    // Cleared before the call so that a sink can enable the tap again while handling the notice.
    enabled_ = false;
    sink_->handleEvent(Event{notice, 0, 0});
}

}  // namespace winhop::sim
