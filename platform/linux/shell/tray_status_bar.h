#pragma once

#include <QObject>

#include "app/toolkit.h"

namespace winhop::linux_host {

// The status bar of the Linux desktop: an icon in the system tray (XEmbed or
// StatusNotifierItem, whichever the desktop offers, as Qt chooses) with the
// program's menu. A desktop without a tray gets no item, and the program goes
// on without it.
class TrayStatusBar : public QObject, public StatusBar {
public:
    ToolkitHandle addStatusItem(const ToolkitHandle& image, const Menu& menu) override;
    void removeStatusItem(const ToolkitHandle& item) override;
};

}  // namespace winhop::linux_host
