#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/common/host_log.h"
#include "platform/linux/kwin/kwin_window_report.h"

namespace winhop::linux_host {

inline constexpr const char* kKWinFeedService = "com.glidera.Winhop.KWin";
inline constexpr const char* kKWinFeedPath = "/com/glidera/Winhop/KWin";

// What winhop's KWin script calls (script/feed.js): a window described, gone
// or activated, and the end of its first report. Exported under the name of
// winhop's own above, so that only this winhop hears the script, and
// answered only when the caller is the current owner of org.kde.KWin:
// another program on the bus cannot tell winhop of windows.
class KWinFeedService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.glidera.Winhop.KWinFeed")
public:
    struct Handlers {
        std::function<void(const KWinWindowReport&)> window;
        std::function<void(const std::string& id)> removed;
        std::function<void(const std::string& id)> activated;
        std::function<void()> loaded;
    };
    KWinFeedService(QDBusConnection bus, const HostLog& log, Handlers handlers);
    ~KWinFeedService() override;

    // Takes the name and exports the object; why not, when it cannot (another
    // winhop holds the name).
    std::optional<std::string> start();
    // KWin's connection on the bus, empty while KWin is not there.
    const QString& kwinOwner() const { return kwinOwner_; }
    // Calls refused for their sender, and calls that could not be read.
    std::uint64_t refusedCalls() const { return refused_; }
    std::uint64_t unreadableCalls() const { return unreadable_; }

public slots:
    Q_SCRIPTABLE void Window(const QString& json);
    Q_SCRIPTABLE void Removed(const QString& id);
    Q_SCRIPTABLE void Activated(const QString& id);
    Q_SCRIPTABLE void Loaded(const QString& unused);

private:
    bool fromKWin();

    QDBusConnection bus_;
    const HostLog& log_;
    Handlers handlers_;
    QDBusServiceWatcher kwinWatch_;
    QString kwinOwner_;
    std::uint64_t refused_ = 0;
    std::uint64_t unreadable_ = 0;
    bool exported_ = false;
};

}  // namespace winhop::linux_host
