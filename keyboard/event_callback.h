#pragma once

#include "app/shared_state.h"
#include "window_access/event_services.h"

namespace winhop {

// The event tap's callback: the typing state machine. Records the modifier
// roles and has the overlay follow them, collects the key string typed under
// the type modifier, raises by it (switch mode) or binds it (set mode), and
// switches the tap back on when the system switched it off.
EventDisposition CGEventCallback(Context c, const Event& event);

// Show-icon chord: fn, option and control held together.
inline constexpr std::uint64_t kShowIconChord = 0x8C0000;

// Hands the tap's events to the callback.
class TypingEventSink : public EventSink {
public:
    explicit TypingEventSink(Context c) : c_(c) {}
    EventDisposition handleEvent(const Event& event) override { return CGEventCallback(c_, event); }

private:
    Context c_;
};

}  // namespace winhop
