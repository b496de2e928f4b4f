#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "app/toolkit.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/shell/tray_presence.h"

namespace winhop::linux_host {

class TrayItem;

// The status bar of the Linux desktop: an icon in the system tray (XEmbed or
// StatusNotifierItem, whichever the desktop offers, as Qt chooses) with the
// program's menu. An item is kept however the tray comes and goes: it shows
// whenever there is a tray, from the moment one appears (a panel that starts
// after winhop, or again after it restarted), and waits while there is none.
// That there is none is said once (not with --quiet: a desktop may well
// have no tray).
class TrayStatusBar : public QObject, public StatusBar {
public:
    // `onGnome` tells whether the desktop is GNOME Shell, for the line said
    // when there is no tray.
    TrayStatusBar(TrayPresence& tray, const HostLog& log, std::function<bool()> onGnome);
    ~TrayStatusBar() override;

    ToolkitHandle addStatusItem(const ToolkitHandle& image, const Menu& menu) override;
    void removeStatusItem(const ToolkitHandle& item) override;

    // How many items are in the tray now (for tests).
    int shownItems() const;

private:
    void trayChanged();

    TrayPresence& tray_;
    const HostLog& log_;
    std::function<bool()> onGnome_;
    std::vector<std::weak_ptr<TrayItem>> items_;
    bool toldNoTray_ = false;
    bool changeQueued_ = false;
};

}  // namespace winhop::linux_host
