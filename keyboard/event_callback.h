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

// Whether the callback swallows a key-down of `keyCode` made with the roles
// of `flags` held: the answer it would give, asked without typing anything.
bool keyDownSwallowed(Context c, std::uint64_t flags, std::int64_t keyCode);

// Tells the host what to capture: the type and set modifiers the settings
// chose, and whether capture is on.
void followKeyCapture(Context c);

// Hands the tap's events to the callback.
class TypingEventSink : public EventSink {
public:
    explicit TypingEventSink(Context c) : c_(c) {}
    EventDisposition handleEvent(const Event& event) override { return CGEventCallback(c_, event); }
    bool swallowsKeyDown(std::uint64_t flags, std::int64_t keyCode) const override {
        return keyDownSwallowed(c_, flags, keyCode);
    }

private:
    Context c_;
};

}  // namespace winhop
