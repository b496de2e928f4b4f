/*
 * Checks where an alert ends up: in the desktop's notification service or in a modal box.
 * DesktopAlerts sends an alert that asks nothing through DesktopNotifier and falls back to the
 * boxes when no service is there, when the service refuses, or when it dies before answering.
 * Alerts with a choice go straight to a box. The fake service runs on a private bus, so its
 * answers come in only while the event loop runs, and the tests wait for them; the captured log
 * shows that each kind of trouble is reported once.
 */
#include "platform/linux/shell/desktop_alerts.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QTest>
#include <memory>

#include "tests/shell/captured_log.h"
#include "tests/shell/fake_notification_service.h"
#include "tests/shell/private_bus.h"

namespace winhop::linux_host {
namespace {

using test::FakeNotificationService;

// The modal boxes, written down instead of shown.
struct Boxes : Alerts {
    std::vector<Alert> shown;
    void runModal(const Alert& alert) override { shown.push_back(alert); }
};

// An alert with a single button, which needsAnswer counts as asking nothing.
Alert told(std::u16string message, std::u16string informative) {
    return Alert{std::move(message), std::move(informative), {u"OK"}, true};
}

// winhop's alerts on a private bus, where a notification service of the
// test's own may come, refuse, hold its answer and go.
class AlertsOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started";
        notifier = std::make_unique<DesktopNotifier>(bus.connect("winhop"), log.log);
        // The callback reads where anew for an alert, so a test can move the tray between two
        // alerts.
        alerts = std::make_unique<DesktopAlerts>(boxes, *notifier, [this] { return where; });
    }
    void TearDown() override {
        // alerts was built on a reference to the notifier, so it goes first.
        alerts.reset();
        notifier.reset();
    }
    // The service on a connection of its own, named so that it can be
    // closed as a dying service's is.
    bool startService(const QString& connection = "service") {
        // Kept so that serviceDies() closes the same connection the service was started on.
        serviceConnection = connection;
        return service.serve(bus.connect(connection));
    }
    void serviceDies() { QDBusConnection::disconnectFromBus(serviceConnection); }
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    test::PrivateBus bus;
    test::CapturedLog log;
    Boxes boxes;
    FakeNotificationService service;
    QString serviceConnection;
    TrayWhereabouts where;
    std::unique_ptr<DesktopNotifier> notifier;
    std::unique_ptr<DesktopAlerts> alerts;
};

TEST(NeedsAnswer, OnlyAnAlertWithAChoiceAsksSomething) {
    EXPECT_FALSE(needsAnswer(told(u"a", u"b")));
    // No buttons at all counts like a single one: there is nothing to choose.
    EXPECT_FALSE(needsAnswer(Alert{u"a", u"b", {}, true}));
    EXPECT_TRUE(needsAnswer(Alert{u"a", u"b", {u"Quit", u"Cancel"}, true}));
}

TEST_F(AlertsOnABus, WhatAsksNothingGoesToTheServiceInTheDesktopsWords) {
    ASSERT_TRUE(startService());
    // Built anew with the service already on the bus, so it must be available at once, with no
    // wait. Until the next line has run, alerts still refers to the notifier replaced here, so no
    // alert may be shown in between.
    notifier = std::make_unique<DesktopNotifier>(bus.connect("winhop again"), log.log);
    alerts = std::make_unique<DesktopAlerts>(boxes, *notifier, [this] { return where; });
    ASSERT_TRUE(notifier->available());
    alerts->runModal(told(u"Show Icon", u"To show icon, press fn + ctrl + alt + cmd keys"));
    ASSERT_TRUE(waitFor([&] { return service.received().size() == 1; }));
    EXPECT_EQ(service.received()[0].appName, "winhop");
    EXPECT_EQ(service.received()[0].summary, "Show Icon");
    EXPECT_EQ(service.received()[0].body, "To show icon, press Super + Ctrl + Alt keys");
    // Without a tray, on GNOME, the same alert points to winhopctl and the
    // extension; markup characters arrive as text.
    where = {false, true};
    alerts->runModal(told(u"Show Icon", u"To show icon, press fn + ctrl + alt + cmd keys"));
    alerts->runModal(told(u"a <b> & c", u"x < y"));
    ASSERT_TRUE(waitFor([&] { return service.received().size() == 3; }));
    const QString noTray = service.received()[1].body;
    EXPECT_TRUE(noTray.contains("winhopctl quit")) << noTray.toStdString();
    EXPECT_TRUE(noTray.contains("AppIndicator")) << noTray.toStdString();
    EXPECT_EQ(service.received()[2].summary, "a <b> & c");
    // Notification bodies may carry markup and summaries may not, so "<" is escaped here while the
    // summary above keeps its characters as they are.
    EXPECT_EQ(service.received()[2].body, "x &lt; y");
    // The service notes an alert before its answer is back at the notifier, so the count may reach
    // zero a little later.
    EXPECT_TRUE(waitFor([&] { return notifier->pending() == 0; }));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(log.text(), "");
}

TEST_F(AlertsOnABus, AChoiceOrNoServiceIsABoxUntilAServiceComes) {
    ASSERT_FALSE(notifier->available());
    alerts->runModal(told(u"one", u"no service yet"));
    // With no service the box is there as soon as runModal returns, so no wait is needed.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].informativeText, u"no service yet");
    ASSERT_TRUE(startService());
    ASSERT_TRUE(waitFor([&] { return notifier->available(); }));
    alerts->runModal(Alert{u"two", u"Quit or stay?", {u"Quit", u"Stay"}, true});
    // The service is available by now, yet the choice between two buttons still brings up the
    // second box.
    EXPECT_EQ(boxes.shown.size(), 2u);
    alerts->runModal(told(u"three", u"tells"));
    ASSERT_TRUE(waitFor([&] { return service.received().size() == 1; }));
    EXPECT_EQ(service.received()[0].summary, "three");
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(AlertsOnABus, ARefusedAlertShowsInABoxAndTheRefusalIsSaidOnce) {
    ASSERT_TRUE(startService());
    ASSERT_TRUE(waitFor([&] { return notifier->available(); }));
    service.setAnswer(FakeNotificationService::Answer::Refuse);
    where = {false, false};
    alerts->runModal(told(u"winhop is currently running.",
                          u"Please quit the current winhop from the winhop icon on the menu bar first. If you "
                          u"do not see the icon, press fn + ctrl + alt + cmd keys to show winhop icon."));
    alerts->runModal(told(u"second", u"also refused"));
    // The boxes appear only once the refusals have come back over the bus.
    ASSERT_TRUE(waitFor([&] { return boxes.shown.size() == 2; }));
    EXPECT_EQ(boxes.shown[0].messageText, u"winhop is currently running.");
    // The box has the desktop's wording too: with no tray, the text names winhopctl instead of the
    // icon.
    EXPECT_NE(boxes.shown[0].informativeText.find(u"winhopctl quit"), std::u16string::npos);
    EXPECT_EQ(boxes.shown[1].messageText, u"second");
    // Two alerts were refused, but only the first refusal writes a line.
    EXPECT_EQ(log.lines(), 1) << log.text();
    EXPECT_NE(log.text().find("did not take an alert"), std::string::npos) << log.text();
}

TEST_F(AlertsOnABus, AServiceThatDiesIsSaidOnceAndWhatItHeldShowsInABox) {
    ASSERT_TRUE(startService());
    ASSERT_TRUE(waitFor([&] { return notifier->available(); }));
    // The service takes the alert but does not answer, which keeps it pending until the connection
    // closes.
    service.setAnswer(FakeNotificationService::Answer::Hold);
    alerts->runModal(told(u"held", u"never answered"));
    ASSERT_TRUE(waitFor([&] { return service.received().size() == 1; }));
    EXPECT_EQ(notifier->pending(), 1u);
    serviceDies();
    ASSERT_TRUE(waitFor([&] { return !notifier->available() && boxes.shown.size() == 1; }));
    EXPECT_EQ(boxes.shown[0].messageText, u"held");
    EXPECT_EQ(notifier->pending(), 0u);
    // From now on a box, at once.
    alerts->runModal(told(u"after", u"no service"));
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(log.text().find("left the bus"), std::string::npos) << log.text();
    // A service that comes and goes again is not said again.
    FakeNotificationService second;
    ASSERT_TRUE(second.serve(bus.connect("second service")));
    ASSERT_TRUE(waitFor([&] { return notifier->available(); }));
    QDBusConnection::disconnectFromBus("second service");
    ASSERT_TRUE(waitFor([&] { return !notifier->available(); }));
    const std::string said = log.text();
    // The first and the last place of the phrase are the same only if it occurs once; the check
    // above has already found it.
    EXPECT_EQ(said.find("left the bus"), said.rfind("left the bus")) << said;
}

}  // namespace
}  // namespace winhop::linux_host
