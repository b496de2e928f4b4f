/*
 * Keeps one connection to the accessibility bus, working from callbacks on the Qt loop. start()
 * sends two independent requests on the session bus: enable() reads IsEnabled and sets it when it
 * is off, and askAddress() fetches the address that connectTo() uses. A failed address request or
 * connection ends in retryLater(), whose timer leads back to askAddress(). lose() drops the
 * connection and joins the same retry path. What has already been told to the person is remembered
 * in said_, which the methods share.
 */
#include "platform/linux/common/atspi/atspi_bus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include "platform/linux/common/atspi/atspi_names.h"
#include "platform/linux/common/atspi/atspi_wire.h"

namespace winhop::linux_host::atspi {
namespace {

constexpr int kMaxRetryMs = 30000;

QDBusMessage busCall(const char* interface, const char* method) {
    return QDBusMessage::createMethodCall(QLatin1String(kBusService), QLatin1String(kBusPath),
                                          QLatin1String(interface), QLatin1String(method));
}

}  // namespace

AtspiBus::AtspiBus(QDBusConnection session, Warn warn, QObject* parent)
    : QObject(parent), session_(std::move(session)), warn_(std::move(warn)) {
    // One shot per failure: each failed attempt has to arm the timer again through retryLater().
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &AtspiBus::askAddress);
}

AtspiBus::~AtspiBus() {
    // QtDBus keeps named connections in a table of its own, so letting go of connection_ alone
    // would leave this one open.
    if (connection_) QDBusConnection::disconnectFromBus(connectionName_);
}

void AtspiBus::warnOnce(const std::string& kind, const std::string& line) {
    // The kind decides what counts as a repeat, not the line: a second error of the same kind with
    // another text is not told.
    if (said_.insert(kind).second && warn_) warn_(line);
}

void AtspiBus::sessionCall(const QDBusMessage& call,
                           std::function<void(const QDBusMessage&)> answer) {
    // The watcher is a child of this object, so destroying the bus drops the pending answers, and
    // callbacks that captured `this` do not run.
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call, kLauncherTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* finished) mutable {
                auto run = std::move(answer);
                finished->deleteLater();
                // Still valid after deleteLater(), which frees the watcher only once control is
                // back in the event loop.
                run(finished->reply());
            });
}

void AtspiBus::start() {
    if (!session_.isConnected()) {
        warnOnce("no session", "no session bus: browser tabs cannot be bound (accessibility "
                               "needs DBUS_SESSION_BUS_ADDRESS)");
        return;
    }
    enable();
    askAddress();
}

// Off, applications do not put their interface on the bus at all.
void AtspiBus::enable() {
    QDBusMessage get = busCall(kProperties, "Get");
    get << QString::fromLatin1(kStatusInterface) << QStringLiteral("IsEnabled");
    sessionCall(get, [this](const QDBusMessage& reply) {
        const auto enabled = readBoolProperty(reply);
        if (!enabled) return;  // askAddress says what is wrong with the launcher
        if (*enabled) return;
        QDBusMessage set = busCall(kProperties, "Set");
        set << QString::fromLatin1(kStatusInterface) << QStringLiteral("IsEnabled")
            << QVariant::fromValue(QDBusVariant(true));
        sessionCall(set, [this](const QDBusMessage& setReply) {
            if (setReply.type() != QDBusMessage::ReplyMessage) {
                warnOnce("enable", "accessibility is off and could not be turned on (" +
                                       setReply.errorMessage().toStdString() +
                                       "): browser tabs cannot be bound");
                return;
            }
            enabledHere_ = true;
            // Not a fault: the person's to know, once.
            if (!said_.insert("enabled").second) return;
            const std::string line =
                "turned accessibility on (org.a11y.Status IsEnabled) so that browser tabs can be "
                "bound; it stays on for this user. Browsers started from now on show their tabs, a "
                "Firefox already running once one of its windows has the focus; a Chromium already "
                "running must be restarted";
            if (note_) note_(line);
            else if (warn_) warn_(line);
        });
    });
}

void AtspiBus::askAddress() {
    // Both start() and the retry timer come here; one request at a time is enough, and none while
    // connected.
    if (connection_ || asking_) return;
    asking_ = true;
    sessionCall(busCall(kBusInterface, "GetAddress"), [this](const QDBusMessage& reply) {
        // Cleared before any return, or the next retry would find asking_ set and give up.
        asking_ = false;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            warnOnce("no launcher", "the accessibility bus is not to be had (org.a11y.Bus: " +
                                        reply.errorMessage().toStdString() +
                                        "): browser tabs cannot be bound; is at-spi2-core installed?");
            return retryLater();
        }
        const auto address = readString(reply);
        if (!address || address->empty()) {
            warnOnce("bad address", "org.a11y.Bus gave no address for the accessibility bus: browser "
                                    "tabs cannot be bound");
            return retryLater();
        }
        connectTo(QString::fromStdString(*address));
    });
}

void AtspiBus::connectTo(const QString& address) {
    // A new number for each attempt, since connectToBus() hands back the existing connection when
    // the name is already in use.
    connectionName_ = QStringLiteral("winhop-atspi-%1").arg(++connections_);
    // May wait: the Hello round trip (see the class comment).
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    if (!bus.isConnected()) {
        warnOnce("connect", "could not connect to the accessibility bus at " + address.toStdString() +
                                ": " + bus.lastError().message().toStdString() +
                                "; browser tabs cannot be bound until it is back");
        // The destructor and lose() only close a connection held in connection_, so a failed one
        // is removed here.
        QDBusConnection::disconnectFromBus(connectionName_);
        return retryLater();
    }
    // This signal comes from the local D-Bus library, not from a peer, hence the empty service
    // name. The slot is found by its text, so renaming onDisconnected() must change this string
    // too.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                SLOT(onDisconnected()));
    // Set before the callback runs, so that connected() already holds inside it.
    connection_ = bus;
    retryMs_ = 1000;
    // The return is told only if the loss was. Erasing both kinds lets the next loss and return be
    // told again; the other kinds stay said.
    if (said_.erase("lost")) warnOnce("back", "the accessibility bus is back");
    said_.erase("back");
    if (connected_) connected_(bus);
}

void AtspiBus::onDisconnected() { lose(); }

void AtspiBus::lose() {
    // A second report of the same loss stops here, so lost_ runs once per connection.
    if (!connection_) return;
    connection_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
    warnOnce("lost", "lost the accessibility bus: browser tabs cannot be bound until it is back");
    if (lost_) lost_();
    retryLater();
}

void AtspiBus::retryLater() {
    // A retry already waiting stands, and the delay is not doubled for it. Successive failures
    // wait 1000, 2000, 4000, 8000, 16000 and then 30000 ms, until a connection sets it back to
    // 1000.
    if (retry_.isActive()) return;
    retry_.start(retryMs_);
    retryMs_ = std::min(retryMs_ * 2, kMaxRetryMs);
}

}  // namespace winhop::linux_host::atspi
