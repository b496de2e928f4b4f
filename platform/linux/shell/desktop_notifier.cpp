#include "platform/linux/shell/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QVariantMap>
#include <algorithm>

namespace winhop::linux_host {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
// How long the program's end waits for answers still due; how long one may
// take before the alert shows in a window instead.
constexpr int kLastAnswersMs = 1000;
constexpr int kCallTimeoutMs = 2000;

// The body may hold markup where the service takes it; ours is plain text.
QString escaped(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, const HostLog& log)
    : bus_(bus), log_(log), service_(bus, kService) {
    connect(&service_, &BusNameWatch::vanished, this, [this] {
        if (toldLeft_) return;
        toldLeft_ = true;
        log_.warn("the desktop's notification service left the bus: alerts show in windows again");
    });
    connect(&service_, &BusNameWatch::appeared, this,
            [this] { log_.detail("a notification service is on the bus: alerts that ask nothing go to it"); });
}

DesktopNotifier::~DesktopNotifier() {
    // Nothing is shown any more: the answers only need to have come.
    const QDeadlineTimer deadline(kLastAnswersMs);
    for (const Pending& p : pending_) {
        p.call->disconnect(this);
        // The wait has no limit of its own: the call's timeout bounds it.
        if (!deadline.hasExpired()) p.call->waitForFinished();
    }
}

void DesktopNotifier::notify(const QString& summary, const QString& body, std::function<void()> fallback) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/Notifications"), kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("winhop"));
    call << QStringLiteral("winhop") << uint(0) << QStringLiteral("dialog-information") << summary
         << escaped(body) << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    pending_.push_back({watcher, std::move(fallback)});
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::answered);
}

void DesktopNotifier::answered(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    auto it = std::find_if(pending_.begin(), pending_.end(), [call](const Pending& p) { return p.call == call; });
    if (it == pending_.end()) return;
    const std::function<void()> fallback = std::move(it->fallback);
    pending_.erase(it);
    if (call->isError()) refused(call->error().name() + QStringLiteral(": ") + call->error().message(), fallback);
}

void DesktopNotifier::refused(const QString& why, const std::function<void()>& fallback) {
    if (!toldRefused_) {
        toldRefused_ = true;
        log_.warn("the desktop's notification service did not take an alert (" + why.toStdString() +
                  "): it shows in a window");
    }
    if (fallback) fallback();
}

}  // namespace winhop::linux_host
