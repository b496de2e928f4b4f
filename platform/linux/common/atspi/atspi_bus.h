#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace winhop::linux_host::atspi {

// The accessibility bus: found through org.a11y.Bus on the session bus,
// turned on when it is off, connected to, and found again when it goes
// away. Everything it asks the session bus is asynchronous. What goes wrong
// is said once, through `warn`, in a line meant for the person.
//
// The one call here that may wait is QDBusConnection::connectToBus (it says
// Hello to the bus before it returns): made once the bus's address is in,
// and again only after the bus was lost, never while a key is handled. (So
// does QDBusConnection::sessionBus() the first time, which the host calls
// before it hands the session bus in.)
class AtspiBus : public QObject {
    Q_OBJECT
public:
    using Warn = std::function<void(std::string)>;
    // The launcher is started by the session bus at the first call, and
    // turned on it starts the accessibility bus before it answers: at a
    // login, or on a busy machine, that takes seconds. Nothing waits for it.
    static constexpr int kLauncherTimeoutMs = 10000;

    AtspiBus(QDBusConnection session, Warn warn, QObject* parent = nullptr);
    ~AtspiBus() override;

    // Asks for the bus; returns at once.
    void start();
    bool connected() const { return connection_.has_value(); }
    std::optional<QDBusConnection> connection() const { return connection_; }
    // Whether this run turned accessibility on.
    bool enabledHere() const { return enabledHere_; }

    // What the person should know that is no fault (accessibility turned
    // on) goes here when set, else through `warn`.
    void setNote(Warn note) { note_ = std::move(note); }

    void onConnected(std::function<void(QDBusConnection)> callback) {
        connected_ = std::move(callback);
    }
    void onLost(std::function<void()> callback) { lost_ = std::move(callback); }

public slots:
    // The connection broke: the cache is emptied and the bus asked for again.
    void lose();

private slots:
    void onDisconnected();

private:
    void enable();
    void askAddress();
    void connectTo(const QString& address);
    void retryLater();
    void sessionCall(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answer);
    void warnOnce(const std::string& kind, const std::string& line);

    QDBusConnection session_;
    Warn warn_;
    Warn note_;
    std::optional<QDBusConnection> connection_;
    QString connectionName_;
    int connections_ = 0;
    int retryMs_ = 1000;
    bool enabledHere_ = false;
    bool asking_ = false;
    QTimer retry_;
    std::function<void(QDBusConnection)> connected_;
    std::function<void()> lost_;
    std::unordered_set<std::string> said_;
};

}  // namespace winhop::linux_host::atspi
