#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/common/atspi/async_calls.h"
#include "platform/linux/common/atspi/atspi_bus.h"
#include "platform/linux/common/atspi/tab_model.h"
#include "platform/linux/common/atspi/tab_reader.h"
#include "platform/linux/common/atspi/tab_ref.h"

namespace winhop::linux_host::atspi {

// The browsers' tabs as the host sees them: a cache of every accessible
// application's frames, tab strips and selected tabs, fed by AT-SPI events
// and filled by asynchronous reads. Its questions are answered from the
// cache alone and select() only sends: nothing here ever waits on the bus,
// so all of it may be used while a key is held.
class TabCache : public QObject {
    Q_OBJECT
public:
    using Warn = std::function<void(std::string)>;

    TabCache(AtspiBus& bus, Warn warn, QObject* parent = nullptr);
    ~TabCache() override;

    // Whether the process has a window with a browser tab strip.
    bool hasTabStrip(Pid pid) const { return model_.hasTabStrip(pid); }
    // Whether the process is on the accessibility bus at all (a Chromium
    // started before accessibility was on is not).
    bool hasApplication(Pid pid) const { return model_.hasApplication(pid); }
    // The selected tab of the process's frame that best fits the hint.
    std::optional<TabRef> selectedTab(Pid pid, const FrameHint& hint);
    // The tab's box in screen pixels, clipped to its strip; the strip's (or
    // the frame's) box when the tab is scrolled out of view.
    std::optional<Box> tabExtents(const TabRef& tab) const { return model_.tabExtents(tab); }
    // A page tab under its strip, not closed, detached or quit.
    bool alive(const TabRef& tab) const { return model_.alive(tab); }
    // Asks the browser to select the tab, by its own action; returns at once.
    void select(const TabRef& tab);
    // The host saw the window move or change size: its boxes are read again.
    void frameMoved(Pid pid, const FrameHint& hint);

    // Called (from the loop) after anything in the cache changed.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }
    const TabModel& model() const { return model_; }
    int callsInFlight() const { return calls_.inFlight(); }

private slots:
    void onStateChanged(const QDBusMessage& signal);
    void onChildrenChanged(const QDBusMessage& signal);
    void onPropertyChange(const QDBusMessage& signal);
    void onWindowActivate(const QDBusMessage& signal);
    void onNameOwnerChanged(const QDBusMessage& signal);
    void onRemoveAccessible(const QDBusMessage& signal);

private:
    void attach(QDBusConnection connection);
    void detach();
    void registerEvents();
    void recheckBound();
    void sendSelect(const std::string& bus, const std::string& frame, const std::string& tab);
    void selectChild(const std::string& bus, const std::string& frame, const std::string& tab);
    void changed() {
        if (listener_) listener_();
    }

    Warn warn_;
    TabModel model_;
    AsyncCalls calls_;
    TabReader reader_;
    std::function<void()> listener_;
    QTimer recheck_;
};

}  // namespace winhop::linux_host::atspi
