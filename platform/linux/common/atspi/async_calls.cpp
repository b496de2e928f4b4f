#include "platform/linux/common/atspi/async_calls.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>

namespace winhop::linux_host::atspi {

AsyncCalls::AsyncCalls(QObject* parent) : QObject(parent), calls_(new QObject(this)) {}

void AsyncCalls::setConnection(std::optional<QDBusConnection> connection) {
    cancelAll();
    connection_ = std::move(connection);
}

bool AsyncCalls::connected() const { return connection_ && connection_->isConnected(); }

void AsyncCalls::send(const QDBusMessage& call, Answer answer) {
    if (!connected()) {
        const QDBusMessage error = call.createErrorReply(
            QDBusError::Disconnected, QStringLiteral("not connected to the accessibility bus"));
        QMetaObject::invokeMethod(
            calls_, [answer = std::move(answer), error] { answer(error); }, Qt::QueuedConnection);
        return;
    }
    // asyncCall only queues the message; QtDBus's own thread writes it.
    auto* watcher =
        new QDBusPendingCallWatcher(connection_->asyncCall(call, kTimeoutMs), calls_);
    ++inFlight_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, answer = std::move(answer)](QDBusPendingCallWatcher* finished) mutable {
                --inFlight_;
                // Off the watcher first: the callback may cancel every call,
                // this one's watcher and its copy of the callback included.
                Answer run = std::move(answer);
                const QDBusMessage reply = finished->reply();
                finished->deleteLater();
                if (reply.type() == QDBusMessage::ErrorMessage &&
                    reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
                    QMetaObject::invokeMethod(
                        this, [this] { if (disconnected_) disconnected_(); }, Qt::QueuedConnection);
                run(reply);
            });
}

void AsyncCalls::cancelAll() {
    // The watchers go with their parent, and their callbacks with them.
    delete calls_;
    calls_ = new QObject(this);
    inFlight_ = 0;
}

}  // namespace winhop::linux_host::atspi
