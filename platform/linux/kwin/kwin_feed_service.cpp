/*
 * Offers an object on the session bus through which KWin's script reports windows, and hands each
 * report to the matching handler. start exports the object and takes the name; from then on each
 * slot first asks fromKWin, which compares the caller with kwinOwner_. That owner is read once in
 * start and then kept current by kwinWatch_.
 */
#include "platform/linux/kwin/kwin_feed_service.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace winhop::linux_host {
namespace {

const QString kKWinName = QStringLiteral("org.kde.KWin");

}  // namespace

// kwinWatch_ is built from the member bus_, since the parameter has been moved from; this needs
// bus_ declared before it in the class.
KWinFeedService::KWinFeedService(QDBusConnection bus, const HostLog& log, Handlers handlers)
    : bus_(std::move(bus)),
      log_(log),
      handlers_(std::move(handlers)),
      kwinWatch_(kKWinName, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    // The new owner is empty when KWin leaves the bus, so calls from the bus are refused until it
    // returns under a new connection name.
    connect(&kwinWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { kwinOwner_ = owner; });
}

KWinFeedService::~KWinFeedService() {
    if (!exported_) return;
    bus_.unregisterObject(QLatin1String(kKWinFeedPath));
    bus_.unregisterService(QLatin1String(kKWinFeedService));
}

std::optional<std::string> KWinFeedService::start() {
    QDBusConnectionInterface* bus = bus_.interface();
    if (!bus_.isConnected() || !bus) return "no session bus";
    // Asked once at start-up; followed from then on.
    const QDBusReply<QString> owner = bus->serviceOwner(kKWinName);
    // With KWin not running the reply is an error: the owner stays empty and the watcher fills it
    // in later.
    if (owner.isValid()) kwinOwner_ = owner.value();
    // The object goes up before the name is taken, so whoever sees the name finds the object
    // behind it.
    if (!bus_.registerObject(QLatin1String(kKWinFeedPath), this,
                             QDBusConnection::ExportScriptableSlots))
        return std::string("cannot offer ") + kKWinFeedPath + " on the session bus";
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
        bus->registerService(QLatin1String(kKWinFeedService),
                             QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) {
        // Undoes the export, because the destructor cleans up only after a start that succeeded.
        bus_.unregisterObject(QLatin1String(kKWinFeedPath));
        return std::string("another program owns ") + kKWinFeedService + " on the session bus";
    }
    exported_ = true;
    return std::nullopt;
}

bool KWinFeedService::fromKWin() {
    // A direct call from within the process has no D-Bus message to check, so this test must come
    // before message() is used.
    if (!calledFromDBus()) return true;
    // Both sides are unique connection names of the form ":1.42", not org.kde.KWin.
    if (!kwinOwner_.isEmpty() && message().service() == kwinOwner_) return true;
    ++refused_;
    log_.detail("a call to winhop's KWin feed from " + message().service().toStdString() +
                ", which is not KWin: refused");
    sendErrorReply(QDBusError::AccessDenied,
                   QStringLiteral("winhop's KWin feed is for winhop's KWin script only"));
    return false;
}

void KWinFeedService::Window(const QString& json) {
    if (!fromKWin()) return;
    std::string error;
    if (const auto report = parseKWinWindowReport(json.toStdString(), &error)) {
        if (handlers_.window) handlers_.window(*report);
    } else {
        // The caller gets no error for a report that cannot be parsed; the count and the log are
        // the only trace.
        ++unreadable_;
        log_.detail("a window report from KWin winhop cannot read: " + error);
    }
}

void KWinFeedService::Removed(const QString& id) {
    // fromKWin stands first so that a foreign call is counted and answered with an error even when
    // no handler is set.
    if (fromKWin() && handlers_.removed) handlers_.removed(id.toStdString());
}

void KWinFeedService::Activated(const QString& id) {
    if (fromKWin() && handlers_.activated) handlers_.activated(id.toStdString());
}

void KWinFeedService::Loaded(const QString&) {
    if (fromKWin() && handlers_.loaded) handlers_.loaded();
}

}  // namespace winhop::linux_host
