#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "platform/linux/common/atspi/atspi_bus.h"
#include "platform/linux/common/atspi/atspi_tab_source.h"
#include "platform/linux/common/atspi/tab_cache.h"
#include "platform/linux/common/browser_frame_watch.h"
#include "platform/linux/common/chromium_advice.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/common/proc_table.h"
#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// The browsers' tabs for a Linux host: the accessibility bus (turned on
// when it is off) and the tab cache over it, as the tab source of the host's
// accessibility emulation, told when a browser's window moves. What the
// person must know of it goes to the host's log, each thing once: that
// accessibility was turned on and what that means (a note: not with
// --quiet), that the bus is missing or lost, that a Chromium must be
// restarted (warnings).
class BrowserTabs {
public:
    BrowserTabs(QDBusConnection session, const WindowTable& windows, const HostLog& log);

    // Asks for the accessibility bus; returns at once, the tabs come later.
    void start();
    TabSource& source() { return source_; }
    // A window may have moved: cheap enough for every configure event.
    void somethingMoved() { frames_.somethingMoved(); }
    const atspi::TabCache& cache() const { return cache_; }

private:
    void busMayHaveChanged();
    void adviseNowAndThen();

    const HostLog& log_;
    ProcTable processes_;
    atspi::AtspiBus bus_;
    atspi::TabCache cache_;
    atspi::AtspiTabSource source_;
    BrowserFrameWatch frames_;
    ChromiumAdvice chromium_;
    // A Chromium that is off the bus was running before accessibility came
    // on: it is looked for in the first seconds of each connection to the
    // bus, never after (winhop would wake for it for good).
    QTimer advise_;
    QElapsedTimer clock_;
    QString advisedFor_;  // the connection looked at last
    qint64 connectedAt_ = 0;
};

}  // namespace winhop::linux_host
