// winhop's side of the extension's interface against a fake extension on a
// private bus: what it takes, from whom, and what it does when the
// extension misbehaves or goes away.
#include "platform/linux/gnome/gnome_shell_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/shell/private_bus.h"

namespace {

// One window as the extension sends it, "(uiiiiussb)".
struct WireWindow {
    // The member types decide the wire types: uint is u, int is i, QString is s and bool is b.
    uint id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    uint pid = 0;
    QString wmClass, title;
    bool shown = true;
};

}  // namespace

Q_DECLARE_METATYPE(WireWindow)

QDBusArgument& operator<<(QDBusArgument& a, const WireWindow& w) {
    a.beginStructure();
    // The order makes the signature: id, four ints for the frame, pid, two strings, shown. Reading
    // below must keep the same order.
    a << w.id << w.x << w.y << w.width << w.height << w.pid << w.wmClass << w.title << w.shown;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WireWindow& w) {
    a.beginStructure();
    a >> w.id >> w.x >> w.y >> w.width >> w.height >> w.pid >> w.wmClass >> w.title >> w.shown;
    a.endStructure();
    return a;
}

namespace winhop::linux_host {
namespace {

using Client = GnomeShellClient;

// The extension's half: Start answers its windows (after refusing the
// first `refusals` calls, as the extension does until it has checked
// winhop's user), every other method is recorded.
class FakeExtension : public QDBusVirtualObject {
public:
    explicit FakeExtension(QDBusConnection bus) : bus_(std::move(bus)) {}
    bool serve() {
        // The object is registered before the name, so a client that reacts to the name appearing
        // finds something there to answer it.
        return bus_.registerVirtualObject(QLatin1String(Client::kShellPath), this) &&
               bus_.registerService(QLatin1String(Client::kShellName));
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Start is recorded as well, refused calls included.
        calls.push_back(message.member().toStdString());
        if (message.member() == QLatin1String("Start")) {
            if (refusals > 0) {
                --refusals;
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("not yet")));
                return true;
            }
            QDBusMessage reply = message.createReply();
            // The reply holds version, windows, stacking from bottom to top and focus, in that
            // order. Stacking and focus are fixed at 1, 2 and 2, to fit the two windows below.
            reply << version << QVariant::fromValue(windows) << QVariant::fromValue(QList<uint>{1, 2})
                  << uint(2);
            connection.send(reply);
            return true;
        }
        // An empty reply is enough for the other methods. Returning true tells QtDBus that the
        // call has been answered.
        connection.send(message.createReply());
        return true;
    }
    // Sends to one connection by its bus name instead of to everyone. The C++ types of the
    // arguments set the signal's signature, so callers write uint(7) where a u is meant.
    void signal(const QString& to, const char* name, const QList<QVariant>& arguments) {
        QDBusMessage s = QDBusMessage::createTargetedSignal(
            to, QLatin1String(Client::kShellPath), QLatin1String(Client::kShellInterface), QLatin1String(name));
        s.setArguments(arguments);
        bus_.send(s);
    }

    QDBusConnection bus_;
    // The second window is not shown, so a test can see that the last field of the structure
    // arrives too.
    QList<WireWindow> windows{{1, 0, 0, 100, 100, 10, "one", "One", true},
                              {2, 50, 50, 100, 100, 20, "two", "Two", false}};
    int refusals = 0;
    uint version = GnomeShellClient::kVersion;
    std::vector<std::string> calls;
};

// Runs the event loop in steps of up to 10 ms until done() holds or ms has passed. Client and fake
// both work on this thread, so nothing moves between them unless a test waits here. done() is
// called many times and must bear that.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class GnomeShellClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QtDBus cannot marshal the structure or its list until both are registered.
        qDBusRegisterMetaType<WireWindow>();
        qDBusRegisterMetaType<QList<WireWindow>>();
        // Skipping leaves client null, and TearDown still runs, so the code there has to cope with
        // that.
        if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
        log.out = said;
        GnomeShellHandlers h;
        h.started = [this](const std::vector<GnomeWindow>& w, const std::vector<WindowId>& s, WindowId f) {
            // A start replaces all that was known, while the window handler below only adds.
            windows = w, stacking = s, focus = f;
            ++starts;
        };
        h.window = [this](const GnomeWindow& w) { windows.push_back(w); };
        h.windowGone = [](WindowId) {};
        h.focus = [this](WindowId id) { focus = id; };
        h.stacking = [this](const std::vector<WindowId>& s) { stacking = s; };
        // The index alone is kept; it is enough to tell one test signal from another.
        h.chord = [this](std::uint32_t index, std::uint32_t, int, int, WindowId) { chords.push_back(index); };
        h.key = [](std::uint32_t, std::uint32_t) {};
        h.modifiers = [](std::uint32_t) {};
        h.pointer = [](int, int) {};
        h.modalEnded = [] {};
        h.lost = [this](const std::string& why) { lost.push_back(why); };
        client = std::make_unique<GnomeShellClient>(bus.connect(QStringLiteral("winhop")), log, h);
    }
    void TearDown() override {
        // The client goes before the file its log writes to is closed.
        client.reset();
        if (said) std::fclose(said);
    }
    std::string saidText() {
        // Reads the file from its beginning each time and leaves the position at the end, so later
        // messages are added after the earlier ones and a wait can call this repeatedly.
        std::fflush(said);
        std::rewind(said);
        std::string text;
        for (int c; (c = std::fgetc(said)) != EOF;) text += char(c);
        return text;
    }
    // Asks for the connection under the client's own name to learn its unique bus name, the
    // address that signals must be sent to.
    QString winhopName() { return client ? bus.connect(QStringLiteral("winhop")).baseService() : QString(); }

    test::PrivateBus bus;
    std::FILE* said = std::tmpfile();
    HostLog log;
    std::unique_ptr<GnomeShellClient> client;
    std::vector<GnomeWindow> windows;
    std::vector<WindowId> stacking;
    WindowId focus = kNoWindow;
    int starts = 0;
    std::vector<std::uint32_t> chords;
    std::vector<std::string> lost;
};

TEST_F(GnomeShellClientTest, StartsOnceTheExtensionTrustsItAndReadsItsWindows) {
    FakeExtension shell(bus.connect(QStringLiteral("shell")));
    // The first three calls of Start are refused and the fourth is answered, so the client has to
    // keep trying by itself.
    shell.refusals = 3;
    ASSERT_TRUE(shell.serve());
    EXPECT_EQ(client->start(), "");
    ASSERT_TRUE(waitUntil([&] { return client->serving(); })) << saidText();
    // Refused attempts must not be told as starts.
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1].id, 2u);
    EXPECT_EQ(windows[1].frame, (Box{50, 50, 100, 100}));
    EXPECT_EQ(windows[1].wmClass, "two");
    EXPECT_FALSE(windows[1].shown);
    EXPECT_EQ(stacking, (std::vector<WindowId>{1, 2}));
    EXPECT_EQ(focus, 2u);
}

TEST_F(GnomeShellClientTest, TakesSignalsFromTheExtensionAloneAndOfTheirOwnShape) {
    FakeExtension shell(bus.connect(QStringLiteral("shell")));
    ASSERT_TRUE(shell.serve());
    ASSERT_EQ(client->start(), "");
    ASSERT_TRUE(waitUntil([&] { return client->serving(); }));
    const QString us = winhopName();

    // A stranger on the same path and interface is not heard.
    FakeExtension stranger(bus.connect(QStringLiteral("stranger")));
    // The arguments have the right shape, so only the sender can be the reason that 7 is not
    // taken.
    stranger.signal(us, "Chord", {uint(7), uint(0), 0, 0, uint(0)});
    // The bus has passed it on before it answers the stranger again: it
    // reaches winhop before anything the extension sends from here on.
    stranger.bus_.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
    // The extension's, of a shape it does not have, is refused whole.
    shell.signal(us, "Chord", {uint(8), uint(0)});
    shell.signal(us, "Focus", {QStringLiteral("one")});
    // Messages from one sender arrive in order. Once 9 is here, the two malformed signals before
    // it have been dealt with, and the checks below need no further wait.
    shell.signal(us, "Chord", {uint(9), uint(0), 1, 2, uint(0)});
    ASSERT_TRUE(waitUntil([&] { return !chords.empty(); }));
    EXPECT_EQ(chords, (std::vector<std::uint32_t>{9}));
    // Still the focus from the reply to Start: the Focus signal carried a string and changed
    // nothing.
    EXPECT_EQ(focus, 2u);
    EXPECT_NE(saidText().find("winhop cannot read a chord from its GNOME Shell extension"), std::string::npos)
        << saidText();
}

TEST_F(GnomeShellClientTest, TheExtensionGoneIsToldOnceAndItsReturnServedAgain) {
    {
        FakeExtension shell(bus.connect(QStringLiteral("shell")));
        ASSERT_TRUE(shell.serve());
        ASSERT_EQ(client->start(), "");
        ASSERT_TRUE(waitUntil([&] { return client->serving(); }));
        // Qt closes the connection only when its last copy is gone, and shell holds one until the
        // block ends. The bus then gives up the extension's name, which is what the client
        // notices.
        QDBusConnection::disconnectFromBus(QStringLiteral("shell"));
    }
    ASSERT_TRUE(waitUntil([&] { return !lost.empty(); }));
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_FALSE(client->serving());
    // Calls meanwhile go nowhere, and wait for nothing.
    client->activate(1);
    // The callback must not run at all, so it fails the test if it does.
    client->setChords({"<Super>0x26"}, 0, [](const std::vector<bool>&) { ADD_FAILURE(); });

    FakeExtension again(bus.connect(QStringLiteral("shell-again")));
    ASSERT_TRUE(again.serve());
    // Nobody calls start() again: the client sees the name come back and asks by itself.
    ASSERT_TRUE(waitUntil([&] { return starts == 2; }));
    // Only Start arrived, so the calls made in between were dropped and not saved up for the
    // extension's return.
    EXPECT_EQ(again.calls, (std::vector<std::string>{"Start"}));
}

TEST_F(GnomeShellClientTest, AnExtensionOfAnotherVersionIsNotServedAndSaysWhy) {
    FakeExtension shell(bus.connect(QStringLiteral("shell")));
    shell.version = GnomeShellClient::kVersion + 1;
    ASSERT_TRUE(shell.serve());
    ASSERT_EQ(client->start(), "");
    // No handler reports a wrong version, so the log is the only thing to wait for.
    ASSERT_TRUE(waitUntil([&] { return saidText().find("version") != std::string::npos; })) << saidText();
    EXPECT_FALSE(client->serving());
    EXPECT_EQ(starts, 0);
    EXPECT_NE(saidText().find("another winhop's"), std::string::npos) << saidText();
}

TEST_F(GnomeShellClientTest, OneWinhopHoldsTheExtension) {
    // Starting works with no extension on the bus: this takes winhop's own name and waits.
    ASSERT_EQ(client->start(), "");
    GnomeShellHandlers none;
    // It needs a connection of its own, because the bus gives names to connections and the first
    // would already own this one.
    GnomeShellClient second(bus.connect(QStringLiteral("second")), log, none);
    EXPECT_EQ(second.start(),
              "another winhop is already running on this GNOME session; this one quits (winhopctl quit "
              "ends the other)");
    EXPECT_TRUE(second.nameTaken());
    EXPECT_FALSE(client->nameTaken());
    EXPECT_FALSE(client->extensionPresent());
}

}  // namespace
}  // namespace winhop::linux_host

int main(int argc, char** argv) {
    // QtDBus and the event loop need an application object for as long as the tests run, hence a
    // main of our own.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
