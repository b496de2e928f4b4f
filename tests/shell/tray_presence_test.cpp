#include "platform/linux/shell/tray_presence.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

#include "tests/shell/private_bus.h"

namespace winhop::linux_host {
namespace {

// A StatusNotifierWatcher as KDE's, LXQt's and GNOME's AppIndicator
// extension keep one, with or without a host (the panel) registered. It
// answers from a thread of its own, as another program would: a program that
// starts asks it and waits for the answer.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    FakeWatcher() { thread_.start(); }
    ~FakeWatcher() override {
        // Back home first: the bus forgets the object as it is destroyed.
        if (thread() != QThread::currentThread()) {
            QThread* home = QThread::currentThread();
            QMetaObject::invokeMethod(this, [this, home] { moveToThread(home); }, Qt::BlockingQueuedConnection);
        }
        thread_.quit();
        thread_.wait();
    }
    bool hostRegistered() const { return host_; }
    void setHost(bool host) {
        auto apply = [this, host] {
            host_ = host;
            if (host)
                emit StatusNotifierHostRegistered();
            else
                emit StatusNotifierHostUnregistered();
        };
        if (thread() == QThread::currentThread())
            apply();
        else
            QMetaObject::invokeMethod(this, apply, Qt::BlockingQueuedConnection);
    }
    bool serve(QDBusConnection c) {
        const bool served =
            c.registerObject("/StatusNotifierWatcher", this,
                             QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals) &&
            c.interface()->registerService("org.kde.StatusNotifierWatcher").value() ==
                QDBusConnectionInterface::ServiceRegistered;
        moveToThread(&thread_);
        return served;
    }
signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    std::atomic<bool> host_ = false;
    QThread thread_;
};

// The X host's side, played by the test.
struct FakeSelection : XEmbedTraySelection {
    bool owner = false;
    std::function<void()> changed;
    bool owned() const override { return owner; }
    void onChange(std::function<void()> c) override { changed = std::move(c); }
    void set(bool o) {
        owner = o;
        if (changed) changed();
    }
};

class Trays : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started";
    }
    std::unique_ptr<TrayPresence> presence(const QString& name = "winhop") {
        auto p = std::make_unique<TrayPresence>(bus.connect(name));
        QObject::connect(p.get(), &TrayPresence::changed, [this](bool present) { changes.push_back(present); });
        return p;
    }
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    test::PrivateBus bus;
    std::vector<bool> changes;
};

TEST_F(Trays, AStatusNotifierWatcherCountsOnceItsHostIsThere) {
    auto tray = presence();
    EXPECT_FALSE(tray->present());
    // A panel starting: its watcher first, then its host.
    FakeWatcher watcher;
    ASSERT_TRUE(watcher.serve(bus.connect("panel")));
    QTest::qWait(100);
    EXPECT_FALSE(tray->present());
    watcher.setHost(true);
    ASSERT_TRUE(waitFor([&] { return tray->present(); }));
    watcher.setHost(false);
    ASSERT_TRUE(waitFor([&] { return !tray->present(); }));
    watcher.setHost(true);
    ASSERT_TRUE(waitFor([&] { return tray->present(); }));
    // The panel ends, and comes back with its host already there: known at
    // the start of a program made then.
    QDBusConnection::disconnectFromBus("panel");
    ASSERT_TRUE(waitFor([&] { return !tray->present(); }));
    FakeWatcher again;
    again.setHost(true);
    ASSERT_TRUE(again.serve(bus.connect("panel again")));
    ASSERT_TRUE(waitFor([&] { return tray->present(); }));
    EXPECT_TRUE(presence("another winhop")->present());
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(Trays, AnXEmbedManagerCountsAsLongAsItHoldsTheSelection) {
    auto tray = presence();
    FakeSelection selection;
    selection.owner = true;
    tray->follow(selection);
    EXPECT_TRUE(tray->present());
    // Gone and back, again and again; the watcher's host on top of it
    // changes nothing while the manager is there.
    for (int round = 0; round < 3; ++round) {
        selection.set(false);
        EXPECT_FALSE(tray->present());
        selection.set(true);
        EXPECT_TRUE(tray->present());
    }
    FakeWatcher watcher;
    watcher.setHost(true);
    ASSERT_TRUE(watcher.serve(bus.connect("panel")));
    QTest::qWait(100);
    selection.set(false);
    EXPECT_TRUE(tray->present());
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true, false, true}));
}

}  // namespace
}  // namespace winhop::linux_host

#include "tray_presence_test.moc"
