/*
 * Plays the desktop's notification service on a given bus connection. Once `serve` has exported
 * the object and claimed the name, each `Notify` call is recorded, passed to `onReceived` and then
 * treated as the answer set beforehand says.
 */
#include "tests/shell/fake_notification_service.h"

#include <QDBusConnectionInterface>

namespace winhop::test {

bool FakeNotificationService::serve(QDBusConnection connection) {
    if (!connection.isConnected()) return false;
    // The object goes up before the name is claimed, so a client that sees the name owned can
    // already call it.
    if (!connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                   QDBusConnection::ExportAllSlots))
        return false;
    return connection.interface()
               ->registerService(QStringLiteral("org.freedesktop.Notifications"),
                                 QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement)
               .value() == QDBusConnectionInterface::ServiceRegistered;
}

uint FakeNotificationService::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                     const QString& body, const QStringList&, const QVariantMap&, int) {
    received_.push_back({appName, summary, body});
    if (onReceived) onReceived(received_.back());
    switch (answer_) {
        case Answer::Take: break;
        case Answer::Refuse:
            sendErrorReply(QDBusError::Failed, QStringLiteral("the test's service refuses it"));
            break;
        case Answer::Hold:
            setDelayedReply(true);
            // After `setDelayedReply(true)` Qt sends no reply by itself and the caller keeps
            // waiting; the message is kept because a later reply has to be built from it.
            held_.push_back(message());
            break;
    }
    // The id is the running count, so the first notification gets 1 and none gets 0.
    return uint(received_.size());
}

QStringList FakeNotificationService::GetCapabilities() { return {QStringLiteral("body")}; }

QString FakeNotificationService::GetServerInformation(QString& vendor, QString& version,
                                                      QString& specVersion) {
    vendor = QStringLiteral("winhop tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake notifications");
}

void FakeNotificationService::CloseNotification(uint) {}

}  // namespace winhop::test
