#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/sway/sway_ipc_codec.h"

class QLocalSocket;
class QString;

namespace winhop::linux_host {

// What sway answered to one request, or why it never will.
struct SwayIpcReply {
    bool ok = false;
    std::string payload;  // the reply's JSON, when ok
    std::string error;    // why there is none, when not ok
};

// One connection to sway's IPC socket, read in Qt's event loop only.
//
// Requests are written and flushed at once and never waited on; each reply
// goes to its request's handler when it arrives. sway answers a connection's
// requests in order, so the handlers run in the order of the requests.
// Events (their type has the high bit) come on the same socket between the
// replies, at any point, and go to the event handler as they are read. A
// connection that closes, or sends a message that cannot be framed or a
// reply nobody asked for, is closed: every handler still waiting is told,
// in order, then the closed handler once.
//
// A host keeps two: one that subscribes and also asks for the tree, so that
// a tree reply and the events before and after it come in the order sway
// made them (a tree read on another socket can be older than an event
// already applied, and would undo it); and one for commands (bindings,
// focus, bars), whose replies nothing waits for and which stays usable when
// the event connection is dropped, so the host can still take its
// bindings away. i3, whose protocol this is, gives the same advice: a
// subscribed connection is for events.
//
// The handlers are called from inside the socket's signals: they may send
// and close, but must not destroy the client (use deleteLater).
class SwayIpcClient {
public:
    using ReplyHandler = std::function<void(const SwayIpcReply&)>;
    using EventHandler = std::function<void(std::uint32_t type, const std::string& payload)>;
    using ClosedHandler = std::function<void(const std::string& reason)>;

    // `name` says which connection an error came from ("sway events").
    explicit SwayIpcClient(std::string name);
    ~SwayIpcClient();
    SwayIpcClient(const SwayIpcClient&) = delete;
    SwayIpcClient& operator=(const SwayIpcClient&) = delete;

    // $SWAYSOCK, or none when it is unset or empty.
    static std::optional<std::string> socketPathFromEnvironment();

    // Starts connecting; requests sent before the connection is made wait in
    // order and go out with it. A path that cannot be reached closes the
    // client from the event loop, never inside open().
    void open(const std::string& socketPath);
    void close(const std::string& reason);
    bool isOpen() const { return state_ != State::Closed; }
    const std::string& name() const { return name_; }

    void setEventHandler(EventHandler handler) { onEvent_ = std::move(handler); }
    void setClosedHandler(ClosedHandler handler) { onClosed_ = std::move(handler); }

    // Queues the request and writes it now. The handler (may be empty) is
    // told of the reply, or of the connection's end; on a closed client it is
    // told at once.
    void send(std::uint32_t type, std::string_view payload, ReplyHandler handler = {});
    // SUBSCRIBE to the named events ("window", "binding", ...). The reply's
    // payload says {"success": true} when sway took them all.
    void subscribe(const std::vector<std::string>& events, ReplyHandler handler = {});
    // Requests whose reply has not come yet.
    std::size_t awaited() const { return awaiting_.size(); }

private:
    enum class State { Closed, Connecting, Connected };
    struct Awaited {
        std::uint32_t type;
        ReplyHandler handler;
    };

    void connected();
    void readAvailable();
    void dispatch(SwayIpcMessage&& message);
    void write(const std::string& bytes);

    std::string name_;
    std::unique_ptr<QLocalSocket> socket_;
    State state_ = State::Closed;
    SwayIpcDecoder decoder_;
    std::deque<Awaited> awaiting_;
    std::string unsent_;  // written before the connection was made
    EventHandler onEvent_;
    ClosedHandler onClosed_;
    // Set by close() so a dispatch loop that called a handler stops.
    std::uint64_t lives_ = 0;
    // A failure inside connectToServer waits for the loop, so that no handler
    // runs inside open().
    bool opening_ = false;
    std::string deferredClose_;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);  // expires with the client
};

}  // namespace winhop::linux_host
