#include "platform/linux/sway/sway_event_source.h"

#include <QString>
#include <QTimer>

#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_events.h"
#include "platform/linux/sway/sway_json.h"
#include "platform/linux/sway/sway_key_roles.h"

namespace winhop::linux_host {
namespace {

std::uint64_t bitOf(EventType type) { return std::uint64_t{1} << static_cast<std::uint32_t>(type); }

}  // namespace

SwayEventSource::SwayEventSource(SwayIpcClient& commands, const HostLog& log, EnglishLayout& layout)
    : commands_(commands), log_(log), keeper_(commands, log, layout) {}

SwayEventSource::~SwayEventSource() { stop(); }

std::vector<std::string> SwayEventSource::subscriptions() {
    return {"binding", "bar_state_update", "input", "shutdown", "workspace", "window"};
}

void SwayEventSource::start(const std::string& socketPath, SwayIncludeReader includes) {
    keeper_.start(socketPath, std::move(includes));
}

void SwayEventSource::stop() {
    if (keeper_.stopped()) return;
    sink_ = nullptr;  // the logic may be gone already: it is told nothing more
    keeper_.stop();
    countWaits();
}

void SwayEventSource::countWaits() {
    const std::uint64_t waits = keeper_.waits() - waitsCounted_;
    waitsCounted_ = keeper_.waits();
    counts_.awaited += waits;
    if (handlingKey_) counts_.awaitedWhileHandlingKey += waits;
}

void SwayEventSource::connectionLost(const std::string& reason) {
    if (lost_ || keeper_.stopped()) return;
    // First, so that the other connection failing meanwhile (a write to a
    // sway that is gone) is not told again.
    lost_ = true;
    log_.warn("lost sway's IPC (" + reason + "): winhop takes no keys from now on");
    // The keys sway swallows would reach nobody: every binding taken away.
    keeper_.stop();
    countWaits();
    deliverFlags(0);
}

std::optional<ScreenPoint> SwayEventSource::pointerUnflippedLocation() {
    if (!pointer_) return std::nullopt;
    return ScreenPoint{pointer_->x, screenHeight_ - pointer_->y};
}

bool SwayEventSource::createEventTap(std::uint64_t eventMask, EventSink& sink) {
    if (!commands_.isOpen()) return false;
    sink_ = &sink;
    mask_ = eventMask;
    return true;
}

void SwayEventSource::enableEventTap(bool enable) {
    if (!sink_ || enabled_ == enable) return;
    enabled_ = enable;
    takeKeys();
}

void SwayEventSource::captureKeys(const KeyCapture& capture) {
    const bool sameModifiers = capture_ && capture_->typeModifier == capture.typeModifier &&
                               capture_->setModifiers == capture.setModifiers;
    capture_ = capture;
    if (!sameModifiers) keeper_.follow(capture.typeModifier, capture.setModifiers);
    takeKeys();
}

void SwayEventSource::takeKeys() {
    const bool taking = sink_ && enabled_ && (mask_ & bitOf(EventType::KeyDown)) && capture_ &&
                        capture_->enabled && !lost_;
    EventSink* sink = sink_;
    keeper_.take(taking, [sink](std::uint64_t flags, std::int64_t key) {
        return sink && sink->swallowsKeyDown(flags, key);
    });
    deliverFlags(keeper_.bars().flags());
}

void SwayEventSource::preprogramFirstKeys(
    const std::map<std::u16string, WindowId>& windowOfFirstKey) {
    std::map<std::string, WindowId> firstKeys;
    for (const auto& [label, window] : windowOfFirstKey)
        firstKeys.emplace(QString::fromStdU16String(label).toStdString(), window);
    keeper_.preprogramFirstKeys(std::move(firstKeys));
}

void SwayEventSource::windowChanged(const SwayWindowEvent& event) {
    if (event.change == "close") keeper_.windowClosed(event.container.id);
}

void SwayEventSource::workspaceChanged(const SwayWorkspaceEvent& event) {
    if (event.change != "reload" || lost_) return;
    // A reload drops every run-time binding and bar: the bars say nothing
    // is held until they are made again.
    keeper_.reloaded();
    deliverFlags(0);
}

void SwayEventSource::pointerMoved(ScreenPoint at, double screenHeight) {
    pointer_ = at;
    screenHeight_ = screenHeight;
    releaseHeld();
    deliver({EventType::MouseMoved, delivered_, 0});
}

void SwayEventSource::forgetPointer() {
    pointer_.reset();
    releaseHeld();
}

void SwayEventSource::deliverOrHold(const Event& event, std::optional<WindowId> focus) {
    const bool waiting = !held_.empty() || (pointerNeeded_ && !pointer_ && pointerNeeded_(event.flags));
    if (!waiting) {
        deliverNow(event, focus);
        return;
    }
    if (held_.empty()) {
        // Keys must not wait long for a position that may never come (no
        // output under the pointer): then they go without it.
        QTimer::singleShot(kPointerWait, [this, token = std::weak_ptr<int>(alive_)] {
            if (!token.expired()) releaseHeld();
        });
    }
    held_.push_back({event, focus});
}

void SwayEventSource::releaseHeld() {
    auto held = std::move(held_);
    held_.clear();
    for (const Held& h : held) deliverNow(h.event, h.focus);
}

void SwayEventSource::deliverNow(const Event& event, std::optional<WindowId> focus) {
    if (event.type != EventType::KeyDown) {
        deliver(event);
        return;
    }
    focusedBySway_ = focus;
    handlingKey_ = true;
    deliver(event);
    handlingKey_ = false;
    focusedBySway_.reset();
}

void SwayEventSource::handleEvent(std::uint32_t type, const std::string& payload) {
    switch (type) {
        case sway_ipc::BindingEvent:
            return onBinding(payload);
        case sway_ipc::BarStateUpdateEvent:
            return onBarState(payload);
        case sway_ipc::InputEvent:
            return onInput(payload);
        case sway_ipc::ShutdownEvent:
            if (parseSwayShutdownEvent(payload).value_or("") == "exit")
                log_.detail("sway is exiting");
            return;
        default:
            return;
    }
}

void SwayEventSource::onBarState(const std::string& payload) {
    std::string error;
    const auto event = parseSwayBarStateEvent(payload, &error);
    if (!event) {
        log_.detail("an unreadable bar_state_update event: " + error);
        return;
    }
    if (!keeper_.bars().apply(*event)) return;  // the person's own bar
    deliverFlags(keeper_.bars().flags());
}

void SwayEventSource::deliverFlags(std::uint64_t flags) {
    if (flags == delivered_) return;
    delivered_ = flags;
    deliverOrHold({EventType::FlagsChanged, flags, 0}, std::nullopt);
    // A change of the modifiers ends the string being typed (the logic
    // commits it): the next key is a first key again.
    keeper_.modifiersChanged();
}

void SwayEventSource::onBinding(const std::string& payload) {
    std::string error;
    const auto event = parseSwayBindingEvent(payload, &error);
    if (!event) {
        log_.detail("an unreadable binding event: " + error);
        return;
    }
    if (event->change != "run" || event->inputType != "keyboard") return;
    const auto action = sway_command::decodeBinding(event->command);
    if (!action) return;  // the person's own binding
    const auto flags = flagsForRole(action->role);
    const auto key = keeper_.virtualKeyOf(action->label);
    if (!flags || !key) {
        // Left by a winhop that could not take it away: the key is
        // swallowed for nothing.
        log_.detail("a winhop binding winhop does not know: " + event->command);
        keeper_.unbindStray(event->modifiers, event->inputCode);
        return;
    }
    if (!keeper_.binds(action->role, action->label)) {
        // Taken away already, and sway ran it meanwhile; or left by a winhop
        // before us. The key is swallowed either way: handled if we take
        // keys, and the binding taken away unless the chord is ours.
        log_.detail("a key from a binding winhop does not hold: " + event->command);
        keeper_.unbindStray(event->modifiers, event->inputCode);
        if (!keeper_.taking()) return;
    }

    // The bars tell the state of the keyboard that changed last; the
    // binding, that of the keyboard the key was typed on. The key goes with
    // its own, told first if the bars said otherwise (a second keyboard).
    if (*flags != delivered_) deliverFlags(*flags);
    keeper_.keyTyped();

    counts_.repliesPendingAtKeys += commands_.awaited() ? 1 : 0;
    deliverOrHold({EventType::KeyDown, *flags, *key}, action->focus);
}

void SwayEventSource::onInput(const std::string& payload) {
    const auto event = sway_json::parseObject(payload);
    if (!event) return;
    const std::string change = sway_json::string(*event, "change").value_or("");
    if (change == "xkb_layout" || change == "xkb_keymap") keeper_.layoutChanged();
}

EventDisposition SwayEventSource::deliver(const Event& event) {
    if (!enabled_ || !sink_ || !(mask_ & bitOf(event.type))) return EventDisposition::Pass;
    try {
        return sink_->handleEvent(event);
    } catch (...) {
        // The logic reports nothing; a fault in it must not stop the desktop.
        return EventDisposition::Pass;
    }
}

SwayEventSource::WaitCounts SwayEventSource::waitCounts() const { return counts_; }

}  // namespace winhop::linux_host
