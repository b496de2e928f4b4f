/*
 * Carries requests, replies and events over one local socket without blocking. A request's handler
 * joins a queue as its bytes are written, or held back until the connection is made; incoming
 * bytes go through the decoder, and each reply is given to the handler at the front. Every way of
 * failing ends in close(), which empties that queue. The counter lives_ changes on each open and
 * close, so code that has just run a handler can tell whether its connection is still the same
 * one.
 */
#include "platform/linux/sway/sway_ipc_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QString>
#include <QTimer>
#include <cstdlib>

namespace winhop::linux_host {
namespace {

// What one read takes from the socket; Qt's own buffer is capped at a few
// of these, so a flood waits in the kernel rather than in memory.
constexpr qint64 kReadChunk = 64 * 1024;
// 16 chunks of 64 KiB, so 1 MiB.
constexpr qint64 kQtReadBuffer = 16 * kReadChunk;

}  // namespace

SwayIpcClient::SwayIpcClient(std::string name) : name_(std::move(name)) {}

SwayIpcClient::~SwayIpcClient() {
    if (socket_) {
        // Disconnected first, because abort() can emit signals that would call close() on a client
        // being destroyed. Handlers still waiting are dropped without being told.
        QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
        socket_->abort();
    }
}

std::optional<std::string> SwayIpcClient::socketPathFromEnvironment() {
    const char* path = std::getenv("SWAYSOCK");
    if (!path || !*path) return std::nullopt;
    return std::string(path);
}

void SwayIpcClient::open(const std::string& socketPath) {
    // Requests of the earlier connection are answered with this reason before the new socket
    // exists.
    if (state_ != State::Closed) close(name_ + ": connection replaced");
    socket_ = std::make_unique<QLocalSocket>();
    QLocalSocket* socket = socket_.get();
    socket->setReadBufferSize(kQtReadBuffer);
    state_ = State::Connecting;
    const std::uint64_t life = ++lives_;
    QObject::connect(socket, &QLocalSocket::connected, socket, [this] { connected(); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this] { readAvailable(); });
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket,
                     [this, socket, socketPath](QLocalSocket::LocalSocketError error) {
                         // One failure can raise both errorOccurred and disconnected. The first to
                         // reach close() gives the reason, since close() cuts the signals and
                         // ignores later calls.
                         if (error == QLocalSocket::PeerClosedError) {
                             close(name_ + ": sway closed the IPC connection");
                         } else if (state_ == State::Connecting) {
                             close(name_ + ": cannot reach sway at " + socketPath + ": " +
                                   socket->errorString().toStdString());
                         } else {
                             close(name_ + ": the IPC connection failed: " +
                                   socket->errorString().toStdString());
                         }
                     });
    QObject::connect(socket, &QLocalSocket::disconnected, socket,
                     [this] { close(name_ + ": sway closed the IPC connection"); });
    // connectToServer can emit its signals before it returns; while this is set, close() only
    // notes the first reason.
    opening_ = true;
    socket->connectToServer(QString::fromStdString(socketPath));
    opening_ = false;
    if (!deferredClose_.empty()) {
        std::string reason = std::move(deferredClose_);
        deferredClose_.clear();
        std::weak_ptr<int> token = token_;
        // Until the timer fires the state stays Connecting, so new requests queue and are then
        // told of the failure. The token guards against a destroyed client, and the life number
        // against one closed or opened again meanwhile.
        QTimer::singleShot(0, [this, token, life, reason] {
            if (!token.expired() && lives_ == life) close(reason);
        });
        return;
    }
    // A local connect usually completes inside connectToServer, with or
    // without the signal having been seen by us.
    if (life == lives_ && state_ == State::Connecting &&
        socket->state() == QLocalSocket::ConnectedState)
        connected();
}

void SwayIpcClient::connected() {
    // Both the signal and the end of open() can lead here; the second call does nothing.
    if (state_ != State::Connecting) return;
    state_ = State::Connected;
    if (!unsent_.empty()) {
        std::string bytes = std::move(unsent_);
        unsent_.clear();
        write(bytes);
    }
    // The write above may have failed and closed the client, leaving no socket, so the state is
    // tested first.
    if (state_ == State::Connected && socket_->bytesAvailable() > 0) readAvailable();
}

void SwayIpcClient::close(const std::string& reason) {
    if (state_ == State::Closed) return;
    if (opening_) {
        if (deferredClose_.empty()) deferredClose_ = reason;
        return;
    }
    // Set before any handler runs: a handler that sends is refused at once, and one that closes
    // again changes nothing.
    state_ = State::Closed;
    ++lives_;
    if (socket_) {
        QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
        socket_->abort();
        // This may run inside one of the socket's own signals.
        socket_.release()->deleteLater();
    }
    unsent_.clear();
    // Drops any half-read message, so the next connection begins at a message boundary.
    decoder_ = SwayIpcDecoder();
    std::deque<Awaited> waiting;
    // The handlers are called from a local queue, because one of them may reopen the client and
    // add new requests to awaiting_.
    waiting.swap(awaiting_);
    for (Awaited& request : waiting)
        if (request.handler) request.handler({false, {}, reason});
    if (onClosed_) onClosed_(reason);
}

void SwayIpcClient::send(std::uint32_t type, std::string_view payload, ReplyHandler handler) {
    if (state_ == State::Closed) {
        if (handler) handler({false, {}, name_ + ": not connected to sway"});
        return;
    }
    // Refuses this request alone; the connection and the requests before it go on.
    if (payload.size() > sway_ipc::kMaxPayload) {
        if (handler)
            handler({false,
                     {},
                     name_ + ": a " + sway_ipc::typeName(type) + " request of " +
                         std::to_string(payload.size()) + " bytes is too long"});
        return;
    }
    // Queued before the write, so that if writing fails, close() finds this handler and tells it
    // as well.
    awaiting_.push_back({type, std::move(handler)});
    write(encodeSwayIpcMessage(type, payload));
}

void SwayIpcClient::subscribe(const std::vector<std::string>& events, ReplyHandler handler) {
    QJsonArray names;
    for (const std::string& event : events) names.append(QString::fromStdString(event));
    const QByteArray json = QJsonDocument(names).toJson(QJsonDocument::Compact);
    send(sway_ipc::Subscribe, std::string_view(json.constData(), json.size()), std::move(handler));
}

void SwayIpcClient::write(const std::string& bytes) {
    if (state_ == State::Connecting) {
        unsent_ += bytes;
        return;
    }
    if (state_ != State::Connected) return;
    if (socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
        close(name_ + ": cannot write to sway: " + socket_->errorString().toStdString());
        return;
    }
    // Hands the bytes to the system now instead of at the next turn of the event loop; what it
    // does not take stays in Qt's buffer.
    socket_->flush();
}

void SwayIpcClient::readAvailable() {
    const std::uint64_t life = lives_;
    std::string chunk(static_cast<std::size_t>(kReadChunk), '\0');
    while (state_ == State::Connected && socket_->bytesAvailable() > 0) {
        const qint64 read = socket_->read(chunk.data(), kReadChunk);
        if (read <= 0) break;
        decoder_.feed(std::string_view(chunk.data(), static_cast<std::size_t>(read)));
        while (std::optional<SwayIpcMessage> message = decoder_.next()) {
            dispatch(std::move(*message));
            // Testing for Connected would not be enough: a handler may have closed and reopened
            // the client, and the bytes left in the chunk's turn belong to the old connection.
            if (life != lives_) return;
        }
        // Tested after the inner loop, so whole messages that came before the bad one are still
        // delivered.
        if (decoder_.failed()) {
            close(name_ + ": " + decoder_.error());
            return;
        }
    }
}

void SwayIpcClient::dispatch(SwayIpcMessage&& message) {
    if (message.isEvent()) {
        if (onEvent_) onEvent_(message.type, message.payload);
        return;
    }
    if (awaiting_.empty()) {
        close(name_ + ": sway sent a " + sway_ipc::typeName(message.type) +
              " reply that nothing asked for");
        return;
    }
    // Replies are matched by position and the type only confirms it. If GET_TREE is first in line
    // and a RUN_COMMAND reply comes, the order is lost, and close() tells the front request along
    // with the rest.
    if (awaiting_.front().type != message.type) {
        close(name_ + ": sway answered " + sway_ipc::typeName(awaiting_.front().type) + " with a " +
              sway_ipc::typeName(message.type) + " reply");
        return;
    }
    Awaited request = std::move(awaiting_.front());
    // Removed before its handler runs, so that a close() from inside the handler cannot call it a
    // second time.
    awaiting_.pop_front();
    if (request.handler) request.handler({true, std::move(message.payload), {}});
}

}  // namespace winhop::linux_host
