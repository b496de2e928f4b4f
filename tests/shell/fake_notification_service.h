#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace winhop::test {

// A desktop notification service (org.freedesktop.Notifications) of the
// tests' own: it writes down each notification and answers it, refuses it,
// or holds the answer back, as told.
class FakeNotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    enum class Answer { Take, Refuse, Hold };
    struct Received {
        QString appName;
        QString summary;
        QString body;
    };

    // Offers the service on `connection`; false when the name is taken or
    // there is no bus.
    bool serve(QDBusConnection connection);
    void setAnswer(Answer answer) { answer_ = answer; }
    const std::vector<Received>& received() const { return received_; }
    // Told of each notification as it arrives.
    std::function<void(const Received&)> onReceived;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    void CloseNotification(uint id);

private:
    Answer answer_ = Answer::Take;
    std::vector<Received> received_;
    std::vector<QDBusMessage> held_;
};

}  // namespace winhop::test
