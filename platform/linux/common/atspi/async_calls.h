#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>
#include <optional>

namespace winhop::linux_host::atspi {

// Every call the tab service makes on the accessibility bus goes through
// here: sent at once and never waited on. Its answer (or the error that
// stands for it, the time-out included) is handed to a callback from the Qt
// loop, always later than send() returns. An application that is stopped or
// hung costs a time-out, never a stall of the loop.
class AsyncCalls : public QObject {
    Q_OBJECT
public:
    // Short: an application that takes longer than this to say where its
    // tabs are is treated as one that said nothing.
    static constexpr int kTimeoutMs = 250;
    using Answer = std::function<void(const QDBusMessage& reply)>;

    explicit AsyncCalls(QObject* parent = nullptr);

    void setConnection(std::optional<QDBusConnection> connection);
    bool connected() const;

    // `answer` gets a ReplyMessage or an ErrorMessage. Without a connection
    // it gets an error, still later.
    void send(const QDBusMessage& call, Answer answer);
    // The calls in flight are forgotten: their callbacks are dropped unrun
    // (and with them whatever they held).
    void cancelAll();
    int inFlight() const { return inFlight_; }
    // Called with every error whose name says the connection itself broke.
    void onDisconnected(std::function<void()> callback) { disconnected_ = std::move(callback); }

private:
    std::optional<QDBusConnection> connection_;
    QObject* calls_ = nullptr;  // parent of the watchers in flight
    int inFlight_ = 0;
    std::function<void()> disconnected_;
};

}  // namespace winhop::linux_host::atspi
