/*
 * Rewords an alert for this desktop, then sends it to the notifier or to a modal box.
 */
#include "platform/linux/shell/desktop_alerts.h"

namespace winhop::linux_host {

bool needsAnswer(const Alert& alert) { return alert.buttons.size() > 1; }

DesktopAlerts::DesktopAlerts(Alerts& boxes, DesktopNotifier& notifier, std::function<TrayWhereabouts()> where)
    : boxes_(boxes), notifier_(notifier), where_(std::move(where)) {}

void DesktopAlerts::runModal(const Alert& alert) {
    // Asked anew for each alert; without a function the defaults apply, a tray and no GNOME.
    const TrayWhereabouts where = where_ ? where_() : TrayWhereabouts{};
    Alert shown = alert;
    shown.messageText = desktopAlertText(alert.messageText, where);
    shown.informativeText = desktopAlertText(alert.informativeText, where);
    if (needsAnswer(shown) || !notifier_.available()) {
        boxes_.runModal(shown);
        return;
    }
    // The fallback holds its own copy of the reworded alert, since it may run after this call has
    // returned.
    notifier_.notify(QString::fromStdU16String(shown.messageText),
                     QString::fromStdU16String(shown.informativeText),
                     [this, shown] { boxes_.runModal(shown); });
}

}  // namespace winhop::linux_host
