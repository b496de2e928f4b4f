#pragma once

#include <cstdint>
#include <optional>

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
    // Whether a key-down of `keyCode` made with the modifiers of `flags` held
    // would be swallowed, asked without handling anything. A host that cannot
    // pass a key back (a compositor decides before the host hears of the key)
    // takes only the keys this answers true for.
    virtual bool swallowsKeyDown(std::uint64_t flags, std::int64_t keyCode) const = 0;
};

// What the logic captures, for a host that must arrange it in advance: the
// keys pressed while the type modifier is held, and the pointer while a set
// modifier is. With `enabled` false every key is passed on.
struct KeyCapture {
    std::uint64_t typeModifier = 0;  // event-flag mask; 0 for none
    std::uint64_t setModifiers = 0;  // the set modifiers' masks together
    bool enabled = true;
    friend bool operator==(const KeyCapture&, const KeyCapture&) = default;
};

// Pointer moves, key-downs and modifier changes.
inline constexpr std::uint64_t kTapEventMask = 0x1420;

// The event service: the pointer's location and the event tap.
class EventServices {
public:
    virtual ~EventServices() = default;

    // None until the host has learnt where the pointer is.
    virtual std::optional<ScreenPoint> pointerLocation() = 0;           // top-left origin
    virtual std::optional<ScreenPoint> pointerUnflippedLocation() = 0;  // bottom-left origin
    // An active tap at the head of the session's stream for the events of
    // `eventMask`, served on the main loop. False when it cannot be made.
    virtual bool createEventTap(std::uint64_t eventMask, EventSink& sink) = 0;
    virtual void enableEventTap(bool enable) = 0;
    // Once the settings are read, and whenever what the logic captures
    // changes: the host arranges to deliver what `capture` needs.
    virtual void captureKeys(const KeyCapture& capture) = 0;
};

}  // namespace winhop
