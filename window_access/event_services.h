#pragma once

#include <cstdint>

#include "window_access/geometry.h"

namespace winhop {

enum class EventType : std::uint32_t {
    MouseMoved = 5,
    KeyDown = 10,
    FlagsChanged = 12,
    TapDisabledByTimeout = 0xFFFFFFFEu,
    TapDisabledByUserInput = 0xFFFFFFFFu,
};

// Pointer move, key-down and modifier change as the tap delivers them.
struct Event {
    EventType type = EventType::MouseMoved;
    std::uint64_t flags = 0;    // modifier bits held at the event
    std::int64_t keyCode = 0;   // virtual key code of a key-down
};

enum class EventDisposition { Pass, Swallow };

// What the tap calls, once per event, on the main thread, before any
// application sees the event.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual EventDisposition handleEvent(const Event& event) = 0;
};

// Pointer moves, key-downs and modifier changes.
inline constexpr std::uint64_t kTapEventMask = 0x1420;

// The event service: the pointer's location and the event tap.
class EventServices {
public:
    virtual ~EventServices() = default;

    virtual ScreenPoint pointerLocation() = 0;           // top-left origin
    virtual ScreenPoint pointerUnflippedLocation() = 0;  // bottom-left origin
    // An active tap at the head of the session's stream for the events of
    // `eventMask`, served on the main loop. False when it cannot be made.
    virtual bool createEventTap(std::uint64_t eventMask, EventSink& sink) = 0;
    virtual void enableEventTap(bool enable) = 0;
};

}  // namespace winhop
