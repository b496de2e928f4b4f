/*
 * Checks the D-Bus service that hands out the key bindings together with the command-line program
 * that prints them. A test starts a BindingListService on a private bus, giving it a callback for
 * the rows and the user id it may answer, and mostly asks it by running winhopctl as a child
 * process. Service and test share a thread, so waits must keep the event loop running. start
 * returns nothing on success and a reason on failure, hence the ASSERT_FALSE around it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QTest>

#include "platform/linux/shell/binding_list_service.h"
#include "tests/shell/private_bus.h"

namespace winhop::linux_host {
namespace {

// winhop's ListBindings on a private bus, asked by winhopctl list.
class BindingList : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp and the test body is not run, so a machine without the daemon
        // reports a skip, not a failure.
        if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started";
        binding_list::registerTypes();  // before this test's connections
    }
    struct Run {
        int code;
        QString out;
        QString err;
    };
    // Runs winhopctl against the private bus and collects its exit code and both streams.
    // QProcess::waitForFinished would block the loop that has to answer the child, so the wait
    // goes through qWaitFor.
    Run list() {
        QProcess ctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        ctl.setProcessEnvironment(env);
        ctl.start(WINHOPCTL_PATH, {"list"});
        // Served meanwhile: the answer comes from this process.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 15000));
        return {ctl.exitCode(), QString::fromUtf8(ctl.readAllStandardOutput()),
                QString::fromUtf8(ctl.readAllStandardError())};
    }
    // As a member of the fixture, the bus outlives the services, which are locals of the test
    // bodies.
    test::PrivateBus bus;
    const unsigned me = static_cast<unsigned>(::getuid());
};

TEST_F(BindingList, WinhopctlListPrintsEachBindingOnALineAndChangesNothing) {
    int asked = 0;
    BindingListService service(bus.connect("winhop"), [&] {
        ++asked;
        return binding_list::Rows{{"A", "Terminal \u2014 ~", "xterm"},
                                  {QString::fromUtf8("F3\xe2\x86\x91"), "tab\there", ""}};
    }, me);
    ASSERT_FALSE(service.start());
    const Run r = list();
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Tabs separate the fields, so the tab inside "tab\there" is printed as a space and cannot be
    // taken for a separator. The empty third field still keeps the tab before it.
    EXPECT_EQ(r.out, QString::fromUtf8("A\tTerminal \xe2\x80\x94 ~\txterm\nF3\xe2\x86\x91\ttab here\t\n"));
    EXPECT_EQ(asked, 1);
}

TEST_F(BindingList, OffersListBindingsAndNothingElse) {
    BindingListService service(bus.connect("winhop"), [] { return binding_list::Rows{}; }, me);
    ASSERT_FALSE(service.start());
    QDBusConnection asker = bus.connect("asker");
    // Asked without blocking: the answer comes from this thread's loop.
    QDBusPendingCall pending = asker.asyncCall(QDBusMessage::createMethodCall(
        binding_list::kServiceName, binding_list::kPath, "org.freedesktop.DBus.Introspectable", "Introspect"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
    const QDBusMessage reply = pending.reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QString xml = reply.arguments().value(0).toString();
    // The reply may also describe the standard D-Bus interfaces, whose methods would spoil the
    // count, so the text is first cut down to winhop's own interface.
    const qsizetype ours = xml.indexOf("<interface name=\"com.glidera.Winhop\">");
    ASSERT_GE(ours, 0) << xml.toStdString();
    const QString interface = xml.mid(ours, xml.indexOf("</interface>", ours) - ours);
    EXPECT_EQ(interface.count("<method name="), 1) << interface.toStdString();
    EXPECT_TRUE(interface.contains("<method name=\"ListBindings\">"));
    // These two search the whole reply: no interface of the object may show a property or
    // deleteLater, a slot that a QObject inherits.
    EXPECT_FALSE(xml.contains("<property")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("deleteLater")) << xml.toStdString();
}

TEST_F(BindingList, SaysWhenThereAreNone) {
    BindingListService service(bus.connect("winhop"), [] { return binding_list::Rows{}; }, me);
    ASSERT_FALSE(service.start());
    const Run r = list();
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.isEmpty());
    // Having no bindings is no error: the exit code is 0, and the note goes to standard error so
    // that standard output stays empty for whoever reads it.
    EXPECT_EQ(r.err, "winhopctl: winhop has no bindings\n");
}

TEST_F(BindingList, AnswersNoOtherUser) {
    int asked = 0;
    BindingListService service(bus.connect("winhop"), [&] {
        ++asked;
        return binding_list::Rows{{"A", "secret", "x"}};
    }, me + 1);
    // winhopctl runs as the user me while the service answers only me + 1, so no second account is
    // needed. The count of 0 below shows that the refusal comes before the rows are collected.
    ASSERT_FALSE(service.start());
    const Run r = list();
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.out.contains("secret"));
    EXPECT_TRUE(r.err.contains("own user only")) << r.err.toStdString();
    EXPECT_EQ(asked, 0);
}

TEST_F(BindingList, WithoutWinhopOrItsNameEachSideSaysSoInOneLine) {
    // No service has been started on this bus yet.
    const Run none = list();
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains("winhop is not running")) << none.err.toStdString();
    EXPECT_EQ(none.err.count('\n'), 1) << none.err.toStdString();

    BindingListService first(bus.connect("first"), [] { return binding_list::Rows{}; }, me);
    ASSERT_FALSE(first.start());
    BindingListService second(bus.connect("second"), [] { return binding_list::Rows{}; }, me);
    // The first service still holds the bus name, so the second must fail and name it in its
    // reason.
    const auto why = second.start();
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->contains("com.glidera.Winhop")) << why->toStdString();

    // Nothing listens at this address, so the connection is made but not connected, and start has
    // to notice that.
    BindingListService noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/winhop-bus"),
                                                           QStringLiteral("nobus")),
                             [] { return binding_list::Rows{}; }, me);
    const auto noBusWhy = noBus.start();
    ASSERT_TRUE(noBusWhy);
    EXPECT_TRUE(noBusWhy->contains("no session bus"));
    // Qt keeps connections in a process-wide table by name, so this one is removed again.
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

}  // namespace
}  // namespace winhop::linux_host
