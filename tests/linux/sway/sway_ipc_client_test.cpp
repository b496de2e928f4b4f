/*
 * Exercises SwayIpcClient over a real local socket, with FakeSway playing the server in the same
 * process and thread. Requests from the client are decoded into FakeSway's requests list, and what
 * a test writes back reaches the client's reply, event and closed handlers. Incoming bytes are
 * noticed only while Qt's loop runs, so a test waits for its requests to arrive, writes its bytes,
 * then waits again before it checks the result. The fixture's handlers append to a single log,
 * which lets a test compare the order of replies, events and the close.
 */
#include "platform/linux/sway/sway_ipc_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace winhop::linux_host {
namespace {

// Runs Qt's loop until the condition holds or five seconds pass.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns at once without
    // handling any event. processEvents does not wait for events here, so this polls; 10 is the
    // limit in milliseconds for one pass.
    while (!condition()) {
        if (timer.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A stand-in for sway: one socket, whose requests the test reads and whose
// replies and events it writes, in bytes of its choosing.
class FakeSway {
public:
    FakeSway() {
        path_ = dir_.path() + "/sway-ipc.sock";
        server_.listen(path_);
        QObject::connect(&server_, &QLocalServer::newConnection, [this] {
            peer_.reset(server_.nextPendingConnection());
            QObject::connect(peer_.get(), &QLocalSocket::readyRead, [this] {
                const QByteArray bytes = peer_->readAll();
                decoder_.feed(std::string_view(bytes.constData(), bytes.size()));
                // One readyRead may bring several requests or just part of one. The loop takes out
                // the whole ones, and decoder_ holds the rest until more bytes come.
                while (std::optional<SwayIpcMessage> message = decoder_.next())
                    requests.push_back(std::move(*message));
            });
        });
    }
    std::string path() const { return path_.toStdString(); }
    bool connected() const { return peer_ != nullptr; }
    // peer_ is null until the loop has accepted the client, so wait for connected() or received()
    // first. The flush hands bytes to the socket now instead of at a later turn of the loop.
    void write(const std::string& bytes) {
        peer_->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer_->flush();
    }
    void reply(std::uint32_t type, const std::string& payload) {
        write(encodeSwayIpcMessage(type, payload));
    }
    // Bytes still waiting to be written go out before the socket closes, so a reply written just
    // before this still arrives.
    void hangUp() { peer_->disconnectFromServer(); }

    std::vector<SwayIpcMessage> requests;

private:
    QTemporaryDir dir_;
    QString path_;
    QLocalServer server_;
    // The socket is also a child of server_, as nextPendingConnection() makes it. Declared after
    // server_, it is destroyed first and leaves the server's children; in the other order it would
    // be deleted twice.
    std::unique_ptr<QLocalSocket> peer_;
    SwayIpcDecoder decoder_;
};

class SwayIpcClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps a reference to argc and uses argv later on, so they are
            // static and outlive this function. The application is not deleted here and stays for
            // a later suite to find through instance().
            static int argc = 1;
            static char name[] = "winhop_sway_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override {
        client.setEventHandler([this](std::uint32_t type, const std::string& payload) {
            log.push_back(sway_ipc::typeName(type) + " " + payload);
        });
        client.setClosedHandler([this](const std::string& reason) {
            log.push_back("closed: " + reason);
            ++closes;
        });
        client.open(sway.path());
    }

    SwayIpcClient::ReplyHandler logged(const std::string& name) {
        return [this, name](const SwayIpcReply& reply) {
            log.push_back(name + (reply.ok ? " ok " + reply.payload : " failed: " + reply.error));
        };
    }
    // Once this returns true the peer exists and at least n requests are decoded, so a test may
    // index them and write back.
    bool received(std::size_t n) {
        return waitFor([&] { return sway.connected() && sway.requests.size() >= n; });
    }

    FakeSway sway;
    SwayIpcClient client{"sway test"};
    std::vector<std::string> log;
    int closes = 0;
};

// Requests go out in order, even those sent before the connection is made;
// events come between the replies and in the middle of them, and each reply
// still reaches its own request's handler.
TEST_F(SwayIpcClientTest, RepliesReachTheirRequestsInOrderAmongEvents) {
    client.send(sway_ipc::GetVersion, "", logged("version"));
    client.subscribe({"window", "binding"}, logged("subscribe"));
    client.send(sway_ipc::RunCommand, "nop", logged("command"));
    EXPECT_EQ(client.awaited(), 3u);
    ASSERT_TRUE(received(3));
    EXPECT_EQ(sway.requests[0].type, sway_ipc::GetVersion);
    EXPECT_EQ(sway.requests[1].type, sway_ipc::Subscribe);
    EXPECT_EQ(sway.requests[1].payload, R"(["window","binding"])");
    EXPECT_EQ(sway.requests[2].payload, "nop");

    // Five headers of 14 bytes and 7 bytes of payload make 77, so the loop below writes 15 pieces
    // of 5 and a last one of 2. The first header alone is spread over three pieces.
    const std::string stream = encodeSwayIpcMessage(sway_ipc::WindowEvent, "w1") +
                               encodeSwayIpcMessage(sway_ipc::GetVersion, "v") +
                               encodeSwayIpcMessage(sway_ipc::Subscribe, "s") +
                               encodeSwayIpcMessage(sway_ipc::BindingEvent, "b1") +
                               encodeSwayIpcMessage(sway_ipc::RunCommand, "c");
    // Cut through headers and payloads alike.
    for (std::size_t at = 0; at < stream.size(); at += 5) sway.write(stream.substr(at, 5));
    // The command's reply ends the stream, so once nothing is awaited both events have been read
    // as well.
    ASSERT_TRUE(waitFor([&] { return client.awaited() == 0; }));
    EXPECT_EQ(log, (std::vector<std::string>{"window event w1", "version ok v", "subscribe ok s",
                                             "binding event b1", "command ok c"}));
    EXPECT_TRUE(client.isOpen());
    EXPECT_EQ(closes, 0);
}

TEST_F(SwayIpcClientTest, AClosedSocketTellsEveryWaitingHandlerThenTheOwner) {
    client.send(sway_ipc::GetTree, "", logged("tree"));
    client.send(sway_ipc::RunCommand, "a", logged("first"));
    client.send(sway_ipc::RunCommand, "b", logged("second"));
    ASSERT_TRUE(received(3));
    // GetTree is the oldest request, so this reply settles it and leaves the two commands
    // unanswered when the socket closes.
    sway.reply(sway_ipc::GetTree, "{}");
    sway.hangUp();
    ASSERT_TRUE(waitFor([&] { return closes > 0; }));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "tree ok {}");
    EXPECT_EQ(log[1], "first failed: sway test: sway closed the IPC connection");
    EXPECT_EQ(log[2], "second failed: sway test: sway closed the IPC connection");
    EXPECT_EQ(log[3], "closed: sway test: sway closed the IPC connection");
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(client.awaited(), 0u);

    // The loop does not run between this send and the check, so the failure has to be reported
    // from inside send(). The count staying at 1 shows that the closed handler is not called
    // again.
    client.send(sway_ipc::RunCommand, "late", logged("late"));
    EXPECT_EQ(log.back(), "late failed: sway test: not connected to sway");
    EXPECT_EQ(closes, 1);
}

// One bad answer to a GET_TREE request: bytes builds what the server writes, and reason is text
// that the close report must contain.
struct Malformed {
    const char* what;
    std::function<std::string()> bytes;
    const char* reason;
};

TEST_F(SwayIpcClientTest, AMalformedMessageDropsTheConnection) {
    const std::vector<Malformed> cases = {
        {"bad magic", [] { return std::string("i3-ipx\0\0\0\0\0\0\0\0", 14); }, "i3-ipc"},
        {"huge length",
         [] {
             std::string header = encodeSwayIpcMessage(sway_ipc::GetTree, "");
             // Bytes 6 to 9 follow the magic and hold the payload length, so this announces
             // 4294967295 bytes that never come.
             header[6] = header[7] = header[8] = header[9] = '\xff';
             return header;
         },
         "over the limit"},
        {"unasked reply",
         [] {
             // The first reply uses up the one waiting request, which leaves the second with none
             // to answer.
             return encodeSwayIpcMessage(sway_ipc::GetTree, "{}") +
                    encodeSwayIpcMessage(sway_ipc::GetTree, "{}");
         },
         "nothing asked for"},
        {"wrong reply", [] { return encodeSwayIpcMessage(sway_ipc::GetConfig, "{}"); },
         "answered GET_TREE with a GET_CONFIG reply"},
    };
    for (const Malformed& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Each case ends with its connection dropped, so each has its own server and client; the
        // fixture's pair takes no part.
        FakeSway server;
        SwayIpcClient ipc("sway test");
        std::vector<std::string> got;
        ipc.setClosedHandler(
            [&](const std::string& reason) { got.push_back("closed: " + reason); });
        ipc.open(server.path());
        ipc.send(sway_ipc::GetTree, "", [&](const SwayIpcReply& reply) {
            got.push_back(reply.ok ? "tree" : "tree failed");
        });
        ASSERT_TRUE(waitFor([&] { return server.connected() && !server.requests.empty(); }));
        server.write(bad.bytes());
        ASSERT_TRUE(waitFor([&] { return !ipc.isOpen(); }));
        ASSERT_FALSE(got.empty());
        // This can only match the close report, since neither "tree" nor "tree failed" contains
        // any of the reasons.
        EXPECT_NE(got.back().find(bad.reason), std::string::npos) << got.back();
        EXPECT_EQ(ipc.awaited(), 0u);
    }
}

TEST_F(SwayIpcClientTest, AReplyOfMegabytesComesWhole) {
    // These 3145745 bytes need not all leave in the one flush(); the loop inside waitFor sends the
    // rest while the client reads. The first non-empty payload the handler sees must already be
    // the whole one.
    std::string tree(3 * 1024 * 1024 + 17, 'x');
    std::string got;
    client.send(sway_ipc::GetTree, "", [&](const SwayIpcReply& reply) { got = reply.payload; });
    ASSERT_TRUE(received(1));
    sway.reply(sway_ipc::GetTree, tree);
    ASSERT_TRUE(waitFor([&] { return !got.empty(); }));
    EXPECT_EQ(got, tree);
}

TEST_F(SwayIpcClientTest, SaysWhenSwayCannotBeReached) {
    SwayIpcClient ipc("sway commands");
    std::string reason;
    ipc.setClosedHandler([&](const std::string& why) { reason = why; });
    ipc.open("/nonexistent/sway-ipc.sock");
    EXPECT_TRUE(reason.empty());  // not inside open()
    // isOpen() means "not yet closed" rather than "connected": it holds right after open() even
    // where nothing listens, and is false once the failure has been reported.
    EXPECT_TRUE(ipc.isOpen());
    ASSERT_TRUE(waitFor([&] { return !reason.empty(); }));
    EXPECT_NE(reason.find("cannot reach sway at /nonexistent/sway-ipc.sock"), std::string::npos)
        << reason;
    EXPECT_FALSE(ipc.isOpen());
}

}  // namespace
}  // namespace winhop::linux_host
