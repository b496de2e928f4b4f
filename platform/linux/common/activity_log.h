#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/notifications.h"
#include "app/shared_state.h"
#include "platform/linux/common/host_log.h"
#include "window_access/event_services.h"

namespace winhop::linux_host {

// Says, on --verbose, what keys and companion commands did: every bind,
// unbind and switch, and every command. It watches from outside the logic:
// it stands between the host's event tap and the sink the logic gives it, and
// between the notification centre and the observers the logic registers, and
// compares the bindings before and after each call.
class ActivityLog {
public:
    // How a person recognises an element: asked after the event has been
    // answered, never while a key is held frozen.
    using Describe = std::function<std::string(const Element&)>;
    ActivityLog(const HostLog& log, const SharedState& state, Describe describe,
                EventServices& events, NotificationCenter& notifications);
    ~ActivityLog();
    ActivityLog(const ActivityLog&) = delete;
    ActivityLog& operator=(const ActivityLog&) = delete;

    // Hand these to the logic in place of the host's own.
    EventServices& events();
    NotificationCenter& notifications();

private:
    class ObservedEvents;
    class ObservedNotifications;
    using Bindings = std::map<std::u16string, Element, std::less<>>;

    EventDisposition observeEvent(EventSink& sink, const Event& event);
    void observeCommand(const NotificationCenter::Observer& observer, const Notification& n);
    void tellChanges(const Bindings& before);
    // Describes the elements once the loop is back, then says the line.
    void say(std::string line, std::vector<Element> elements);

    const HostLog& log_;
    const SharedState& state_;
    Describe describe_;
    std::unique_ptr<ObservedEvents> events_;
    std::unique_ptr<ObservedNotifications> notifications_;
};

}  // namespace winhop::linux_host
