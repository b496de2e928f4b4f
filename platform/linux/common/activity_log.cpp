/*
 * Logs what events and companion commands do to the key bindings by standing between the host's
 * services and their users. The two wrappers forward each call, but route events through
 * observeEvent and notifications through observeCommand. Both take a copy of the bindings, run the
 * real handler, and let tellChanges report the difference. Lines from say are written later from
 * the Qt event loop, whereas the command line itself is logged at once.
 */
#include "platform/linux/common/activity_log.h"

#include <QCoreApplication>
#include <QTimer>

#include "text/utf.h"

namespace winhop::linux_host {
namespace {

std::string quoted(std::u16string_view keys) { return "\"" + utf8FromUtf16(keys) + "\""; }

}  // namespace

class ActivityLog::ObservedEvents : public EventServices {
public:
    ObservedEvents(ActivityLog& log, EventServices& inner) : log_(log), inner_(inner) {}

    std::optional<ScreenPoint> pointerLocation() override { return inner_.pointerLocation(); }
    std::optional<ScreenPoint> pointerUnflippedLocation() override {
        return inner_.pointerUnflippedLocation();
    }
    bool createEventTap(std::uint64_t eventMask, EventSink& sink) override {
        // The sink is filled in before the inner call, so an event arriving as soon as the tap
        // exists finds its target. The inner services are given sink_ itself, so this wrapper must
        // live as long as the tap.
        sink_.target = &sink;
        sink_.log = &log_;
        return inner_.createEventTap(eventMask, sink_);
    }
    void enableEventTap(bool enable) override { inner_.enableEventTap(enable); }
    void captureKeys(const KeyCapture& capture) override { inner_.captureKeys(capture); }

private:
    struct Sink : EventSink {
        EventSink* target = nullptr;
        ActivityLog* log = nullptr;
        EventDisposition handleEvent(const Event& event) override { return log->observeEvent(*target, event); }
        bool swallowsKeyDown(std::uint64_t flags, std::int64_t keyCode) const override {
            // Passed straight through without logging, since this only asks what the answer would
            // be and changes no binding.
            return target->swallowsKeyDown(flags, keyCode);
        }
    };
    ActivityLog& log_;
    EventServices& inner_;
    Sink sink_;
};

class ActivityLog::ObservedNotifications : public NotificationCenter {
public:
    ObservedNotifications(ActivityLog& log, NotificationCenter& inner) : log_(log), inner_(inner) {}

    void addObserver(const std::u16string& name, const std::u16string& object, Observer observer) override {
        ActivityLog& log = log_;
        // The capture refers to the ActivityLog itself, not to this wrapper, so the log must
        // outlive the registered observers. The observer is copied into the closure.
        inner_.addObserver(name, object, [&log, observer](const Notification& n) {
            log.observeCommand(observer, n);
        });
    }

private:
    ActivityLog& log_;
    NotificationCenter& inner_;
};

// The wrappers receive *this while it is still being built, which works because their constructors
// only store the reference.
ActivityLog::ActivityLog(const HostLog& log, const SharedState& state, Describe describe,
                         EventServices& events, NotificationCenter& notifications)
    : log_(log),
      state_(state),
      describe_(std::move(describe)),
      events_(std::make_unique<ObservedEvents>(*this, events)),
      notifications_(std::make_unique<ObservedNotifications>(*this, notifications)) {}

// Defined here because the wrapper classes must be complete where their owning pointers are
// destroyed.
ActivityLog::~ActivityLog() = default;

EventServices& ActivityLog::events() { return *events_; }
NotificationCenter& ActivityLog::notifications() { return *notifications_; }

EventDisposition ActivityLog::observeEvent(EventSink& sink, const Event& event) {
    // A copy, because the handler may change the table; it also keeps the elements of removed
    // bindings for the log line.
    const Bindings before = state_.keyWindows.entries();
    const EventDisposition disposition = sink.handleEvent(event);
    tellChanges(before);
    // Read after the handler has run, so the first key of a string already counts as listening and
    // commandString includes the key just typed.
    const TypingState& t = state_.typing;
    const bool switching = t.listening && t.fnDown && !t.shDown && !t.ctDown && !t.alDown;
    // Only a complete binding is reported: with just "AB" bound, A logs nothing and B logs the
    // switch. The condition leaves out set mode, where keys edit the string without raising a
    // window.
    if (event.type == EventType::KeyDown && switching)
        if (const Element* target = state_.keyWindows.find(state_.commandString))
            say("switch to " + quoted(state_.commandString) + ": %1", {*target});
    return disposition;
}

void ActivityLog::observeCommand(const NotificationCenter::Observer& observer, const Notification& n) {
    std::string line = "companion command";
    if (n.userInfo) {
        for (const char16_t* entry : {u"type", u"str"})
            if (const auto it = n.userInfo->find(entry); it != n.userInfo->end())
                line += " " + utf8FromUtf16(entry) + "=" + quoted(it->second);
    } else {
        line += " without user info";
    }
    // Logged before the observer runs, so the command comes ahead of the binding changes it
    // causes.
    log_.detail(line);
    const Bindings before = state_.keyWindows.entries();
    observer(n);
    tellChanges(before);
}

void ActivityLog::tellChanges(const Bindings& before) {
    const Bindings& after = state_.keyWindows.entries();
    for (const auto& [keys, element] : before) {
        const auto now = after.find(keys);
        // A key string moved to another element is still found here and passes silently; the
        // second loop reports it as bound. Moving "A" from one window to another thus gives one
        // line, not two.
        if (now == after.end()) say("unbound " + quoted(keys) + " from %1", {element});
    }
    for (const auto& [keys, element] : after) {
        const auto was = before.find(keys);
        if (was == before.end() || !(was->second == element)) say("bound " + quoted(keys) + " to %1", {element});
    }
}

void ActivityLog::say(std::string line, std::vector<Element> elements) {
    // The key being answered goes out when the callback returns; the line is
    // made and written after that, off the key's path.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, line = std::move(line), elements] {
        std::string text = line;
        // The element is described only now, so the text reflects its state when the line is
        // written, not when the key was pressed.
        if (const auto at = text.find("%1"); at != std::string::npos && !elements.empty())
            text.replace(at, 2, describe_(elements.front()));
        log_.detail(text);
    });
}

}  // namespace winhop::linux_host
