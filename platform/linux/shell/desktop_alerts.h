#pragma once

#include <functional>

#include "app/toolkit.h"
#include "platform/linux/shell/desktop_alert_texts.h"
#include "platform/linux/shell/desktop_notifier.h"

namespace winhop::linux_host {

// An alert with one button only tells: it asks nothing.
bool needsAnswer(const Alert& alert);

// The alerts of the Linux desktop. One that asks nothing goes to the
// desktop's notification service when one is on the bus, and returns at
// once; any other, and one the service does not take, is a modal box. Either
// way its texts name this desktop's keys and tray as they are at that moment
// (desktop_alert_texts.h).
class DesktopAlerts : public Alerts {
public:
    DesktopAlerts(Alerts& boxes, DesktopNotifier& notifier, std::function<TrayWhereabouts()> where);
    void runModal(const Alert& alert) override;

private:
    Alerts& boxes_;
    DesktopNotifier& notifier_;
    std::function<TrayWhereabouts()> where_;
};

}  // namespace winhop::linux_host
