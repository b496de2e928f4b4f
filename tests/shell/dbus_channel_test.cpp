/*
 * Runs the companion's channel over a real private bus, from the sending program to the observer
 * in winhop. The fixture holds winhop's end and collects what its observer gets in received; tests
 * open further connections that play the owner of the companion's name or a stranger. Delivery
 * needs the Qt event loop, so tests wait with qWaitFor, and those that expect silence send a
 * marker last and look at what came before it. The second fixture adds the binding list service
 * and starts the winhopctl program against the same bus, checking its exit code, its output and
 * the signals that arrive.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include "platform/linux/shell/binding_list_service.h"
#include "platform/linux/shell/companion_signal.h"
#include "platform/linux/shell/dbus_notifications.h"
#include "tests/shell/private_bus.h"

namespace winhop::linux_host {
namespace {

using Texts = std::map<std::u16string, std::u16string>;
const QString kName = "glidera to winhop";
const QString kObject = "com.glidera.Glidera";

// A fresh private bus, winhop's end of the channel on it, and any number of
// other programs' connections.
class Channel : public ::testing::Test {
protected:
    // Skipping leaves center null, which the reset in TearDown takes without harm.
    void SetUp() override {
        if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started";
        center = std::make_unique<DBusNotificationCenter>(bus.connect("winhop"));
    }
    // received is declared after center and would be destroyed before it, so center goes here,
    // while the list its observer writes to still exists.
    void TearDown() override { center.reset(); }

    void observe() {
        center->addObserver(kName.toStdU16String(), kObject.toStdU16String(),
                            [this](const Notification& n) { received.push_back(n); });
    }
    QDBusConnection program(const QString& id) { return bus.connect(id); }
    // With no queueing, a name that is already taken gives false at once instead of a place in
    // line.
    static bool own(QDBusConnection& c) {
        return c.interface()->registerService(companion::kOwnerName,
                                              QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement)
                   .value() == QDBusConnectionInterface::ServiceRegistered;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    static void send(QDBusConnection& c, const QDBusMessage& m) {
        ASSERT_TRUE(c.send(m));
        // A call the bus answers only after routing what came before it.
        c.interface()->serviceOwner("org.freedesktop.DBus");
    }
    static QDBusMessage notify(const QVariantMap& info, QString name = kName, QString object = kObject) {
        return companion::makeNotifySignal(name, object, info);
    }
    // Everything sent before this has been delivered or refused once the
    // owner's marker arrives.
    void settleWith(QDBusConnection& owner) {
        // The owner must hold the companion's name and observe() must have run, or the marker
        // never arrives and the wait fails after 5 seconds.
        send(owner, notify({{"type", "marker"}}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty() && type(received.back()) == u"marker"; }, 5000));
        // Only the marker is removed; whatever got through before it stays for the test to judge.
        received.pop_back();
    }
    // Gives an empty text when there is no type, so a message without one is never taken for the
    // marker.
    static std::u16string type(const Notification& n) {
        auto it = n.userInfo->find(u"type");
        return it == n.userInfo->end() ? u"" : it->second;
    }

    test::PrivateBus bus;
    std::unique_ptr<DBusNotificationCenter> center;
    std::vector<Notification> received;
};

TEST_F(Channel, HearsAnOwnerThatLetsGoRightAfterSending) {
    observe();
    QDBusConnection sender = program("glidera");
    ASSERT_TRUE(own(sender));
    send(sender, notify({{"type", "set"}, {"str", "A"}}));
    // The name is given up before the test runs its event loop, so the signal and the loss of the
    // name may both be waiting when winhop's end gets its turn. The signal must count all the
    // same.
    sender.interface()->unregisterService(companion::kOwnerName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].userInfo, (Texts{{u"type", u"set"}, {u"str", u"A"}}));
}

TEST_F(Channel, HearsAnOwnerThatOwnedTheNameBeforeWinhopListened) {
    QDBusConnection owner = program("glidera");
    ASSERT_TRUE(own(owner));
    // The name was taken before the observer was added, so no later change of owner announces who
    // holds it.
    observe();
    send(owner, notify({{"type", "see"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
}

TEST_F(Channel, IgnoresWhoeverDoesNotOwnTheName) {
    observe();
    QDBusConnection stranger = program("stranger");
    // Nobody owns the name yet.
    send(stranger, notify({{"type", "quit"}}));
    QDBusConnection owner = program("glidera");
    ASSERT_TRUE(own(owner));
    // Somebody else owns it now; the object field claims the companion anyway.
    send(stranger, notify({{"type", "quit"}}));
    // The marker's arrival shows that the channel works, so an empty list means the stranger was
    // refused and not that nothing was heard.
    settleWith(owner);
    EXPECT_TRUE(received.empty());
}

TEST_F(Channel, DeliversOnlyTheObservedNameAndObject) {
    observe();
    QDBusConnection owner = program("glidera");
    ASSERT_TRUE(own(owner));
    // The sender is the rightful owner each time; what differs from the observed pair is first the
    // name, then the object, then an object left empty.
    send(owner, notify({{"type", "see"}}, "glidera to someone", kObject));
    send(owner, notify({{"type", "see"}}, kName, "com.example.Other"));
    send(owner, notify({{"type", "see"}}, kName, ""));
    settleWith(owner);
    EXPECT_TRUE(received.empty());
}

TEST_F(Channel, KeepsOnlyTextsOfWhatCameOverTheWire) {
    observe();
    QDBusConnection owner = program("glidera");
    ASSERT_TRUE(own(owner));
    send(owner, notify({{"type", 7}, {"str", "A"}, {"list", QStringList{"set"}}}));
    // Another shape altogether: two texts, no user info.
    QDBusMessage bare = QDBusMessage::createSignal(companion::kPath, companion::kInterface,
                                                   companion::kMember);
    bare << kName << kObject;
    send(owner, bare);
    // Numbers where the texts should be.
    QDBusMessage numbers = QDBusMessage::createSignal(companion::kPath, companion::kInterface,
                                                      companion::kMember);
    // Qt can put a map of this type into a message only once it is registered; it then travels as
    // a{si}.
    qDBusRegisterMetaType<QMap<QString, int>>();
    numbers << kName << kObject << QVariant::fromValue(QMap<QString, int>{{"type", 1}});
    send(owner, numbers);
    // Texts only, as dbus-send writes them: the same command.
    QDBusMessage textsOnly = QDBusMessage::createSignal(companion::kPath, companion::kInterface,
                                                        companion::kMember);
    // This map travels as a{ss}, without the variants around the values that a QVariantMap brings.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    textsOnly << kName << kObject
              << QVariant::fromValue(QMap<QString, QString>{{"type", "call"}, {"str", "B"}});
    send(owner, textsOnly);
    settleWith(owner);
    // Four signals went out before the marker. The two with a wrong shape are refused whole, while
    // the first only loses its number and its list and arrives without a type.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].userInfo, (Texts{{u"str", u"A"}}));
    EXPECT_EQ(received[1].userInfo, (Texts{{u"type", u"call"}, {u"str", u"B"}}));
}

TEST(ChannelWithoutBus, StaysClosedAndHarmless) {
    DBusNotificationCenter center(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/winhop-test-bus"), QStringLiteral("none")));
    int calls = 0;
    center.addObserver(u"glidera to winhop", u"com.glidera.Glidera", [&](const Notification&) { ++calls; });
    // Gives a stray call 50 ms to show itself before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(center.owner().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// winhopctl as a person runs it, against the private bus, with winhop's own
// bus name held and its bindings listed, as winhop does.
class Winhopctl : public Channel {
protected:
    void SetUp() override {
        Channel::SetUp();
        // GTEST_SKIP returns only from the base SetUp, so without this check the rest would run
        // with no bus to connect to.
        if (IsSkipped()) return;
        winhopsName = bus.connect("winhop-bindings");
        bindings = std::make_unique<BindingListService>(winhopsName, [this] { return rows; },
                                                        static_cast<unsigned>(::getuid()));
        ASSERT_FALSE(bindings->start());
    }
    void TearDown() override {
        bindings.reset();
        Channel::TearDown();
    }
    // The tests that use "call" depend on these key strings: "a" and an arrow with "b" find a row
    // once upper-cased, "zz" finds none.
    binding_list::Rows rows{{"A", "One", "xterm"}, {"\u2191B", "Two", "xterm"}};
    // QDBusConnection has no default constructor, so this starts out under an empty name until
    // SetUp assigns the real connection.
    QDBusConnection winhopsName{QString()};
    std::unique_ptr<BindingListService> bindings;

    struct Run {
        int code;
        QString out;
        QString err;
    };
    // Sets the bus address in the child's environment only; the test's own stays as it is. If the
    // program has not ended after 10 seconds the test fails, and the QProcess destructor kills it
    // on return.
    Run run(const QStringList& arguments, const QString& address) {
        QProcess ctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        ctl.setProcessEnvironment(env);
        ctl.start(WINHOPCTL_PATH, arguments);
        // Served meanwhile, so that winhop's end reads what arrives.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 10000));
        return {ctl.exitCode(), QString::fromUtf8(ctl.readAllStandardOutput()),
                QString::fromUtf8(ctl.readAllStandardError())};
    }
    static void expectOneLine(const QString& err) {
        EXPECT_TRUE(err.startsWith("winhopctl: ")) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
};

TEST_F(Winhopctl, SendsEachCommandAsTheCompanionWould) {
    observe();
    // Key strings go out in upper case, so "f3" is sent as "F3", while the answer "no" keeps its
    // case. An empty key string after "set" is a valid command and is sent as an empty text.
    const std::vector<std::pair<QStringList, Texts>> cases = {
        {{"see"}, {{u"type", u"see"}}},
        {{"set", "f3"}, {{u"type", u"set"}, {u"str", u"F3"}}},
        {{"set", ""}, {{u"type", u"set"}, {u"str", u""}}},
        {{"call", QString::fromUtf8("\xe2\x86\x91" "b")}, {{u"type", u"call"}, {u"str", u"\u2191B"}}},
        {{"keyboard", "no"}, {{u"type", u"keyboard"}, {u"str", u"no"}}},
        {{"quit"}, {{u"type", u"quit"}}},
    };
    for (const auto& [arguments, info] : cases) {
        // Each case starts from an empty list, so received[0] below belongs to this run.
        received.clear();
        const Run r = run(arguments, bus.address());
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(received[0].userInfo, info) << arguments.join(' ').toStdString();
    }
    // It let the name go each time.
    EXPECT_FALSE(bus.connect("check").interface()->isServiceRegistered(companion::kOwnerName).value());
}

TEST_F(Winhopctl, FailsInOneLineWhenTheNameIsTaken) {
    observe();
    QDBusConnection glidera = program("glidera");
    ASSERT_TRUE(own(glidera));
    const Run r = run({"quit"}, bus.address());
    EXPECT_EQ(r.code, 1);
    expectOneLine(r.err);
    EXPECT_TRUE(r.err.contains(companion::kOwnerName)) << r.err.toStdString();
    settleWith(glidera);
    EXPECT_TRUE(received.empty());
}

// The signal has no reply: what would be lost is said instead, and sent not.
TEST_F(Winhopctl, FailsInOneLineForAKeyStringNothingIsBoundTo) {
    observe();
    const Run r = run({"call", "zz"}, bus.address());
    EXPECT_EQ(r.code, 1);
    expectOneLine(r.err);
    EXPECT_EQ(r.err, "winhopctl: nothing is bound to \"ZZ\" (winhopctl list shows the bindings)\n");
    // "call A" is sent, and arrives after anything "call zz" might have sent.
    ASSERT_EQ(run({"call", "a"}, bus.address()).code, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
    // Had "call zz" been sent, its "ZZ" would be at the front instead.
    EXPECT_EQ(received.front().userInfo, (Texts{{u"type", u"call"}, {u"str", u"A"}}));
}

TEST_F(Winhopctl, FailsInOneLineForEveryCommandWhenWinhopIsNotRunning) {
    observe();
    // Only the name is given up. The observer keeps listening, so a signal sent in spite of the
    // error would still show up in received.
    ASSERT_TRUE(winhopsName.interface()->unregisterService(binding_list::kServiceName).value());
    for (const QStringList& command : {QStringList{"see"}, {"set", "A"}, {"call", "A"}, {"keyboard", "no"},
                                       {"quit"}, {"list"}}) {
        const Run r = run(command, bus.address());
        EXPECT_EQ(r.code, 1) << command.join(' ').toStdString();
        expectOneLine(r.err);
        EXPECT_TRUE(r.err.contains("winhop is not running")) << r.err.toStdString();
    }
    QDBusConnection owner = program("glidera");
    ASSERT_TRUE(own(owner));
    settleWith(owner);
    EXPECT_TRUE(received.empty());
}

TEST_F(Winhopctl, FailsInOneLineWithoutABusOrWithWrongArguments) {
    const Run noBus = run({"see"}, "unix:path=/nonexistent/winhop-test-bus");
    EXPECT_EQ(noBus.code, 1);
    expectOneLine(noBus.err);
    // No command at all, a missing key string, an answer that is neither yes nor no, and an
    // unknown command.
    for (const QStringList& wrong : {QStringList{}, {"set"}, {"keyboard", "maybe"}, {"jump", "A"}}) {
        const Run r = run(wrong, bus.address());
        // 2 stands for a wrong command line, 1 for a command that could not be carried out.
        EXPECT_EQ(r.code, 2) << wrong.join(' ').toStdString();
        expectOneLine(r.err);
    }
    // The address leads to no bus, so help has to be printed without connecting.
    const Run help = run({"--help"}, "unix:path=/nonexistent/winhop-test-bus");
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("keyboard yes|no"));
}

}  // namespace
}  // namespace winhop::linux_host
