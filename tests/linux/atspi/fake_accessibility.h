#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/common/window_table.h"

namespace winhop::test {

// One accessible object of a fake browser.
struct FakeNode {
    std::string path;
    std::uint32_t role = 0;
    std::string name;
    std::uint64_t states = 0;
    linux_host::Box box;
    std::string parent;
    std::vector<std::string> children;
    std::vector<std::string> actions;
    std::map<std::uint32_t, std::vector<std::string>> relations;
};

// A browser on the accessibility bus: a tree of objects answering the
// AT-SPI calls the tab service makes, on a connection of its own. It can
// answer garbage (every reply with the wrong signature) or nothing at all.
class FakeBrowser : public QDBusVirtualObject {
public:
    enum class Mode { Good, Garbage, Silent };
    FakeBrowser(const QString& address, const QString& connectionName);
    ~FakeBrowser() override;

    QString busName() const { return connection_.baseService(); }
    FakeNode& add(FakeNode node);  // a child of its parent, in order
    FakeNode* node(const std::string& path);
    void remove(const std::string& path);
    void setMode(Mode mode) { mode_ = mode; }
    // A Firefox-like window: frame /f (box, name), strip /s of `tabs` page
    // tabs /t0.. each with a panel /p0.. (label for / labelled by), tab 0
    // selected, each tab with the given actions.
    void addWindow(const linux_host::Box& box, const std::string& name, int tabs,
                   std::vector<std::string> actions);
    // The tab selected as the browser would: states and a "selected" event.
    void selectTab(const std::string& path);
    void emitEvent(const std::string& path, const char* interface, const char* member,
                   const QString& kind, int detail1);
    void disconnect();

    std::vector<std::string> calls;  // "Member path", every call received

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& call, FakeNode& node);
    void matches(const FakeNode& from, const QDBusMessage& call, std::vector<std::string>& found);

    QDBusConnection connection_;
    QString connectionName_;
    std::map<std::string, FakeNode> nodes_;
    Mode mode_ = Mode::Good;
};

// The launcher (org.a11y.Bus) and the registry on one private bus, which
// serves as both the session bus and the accessibility bus.
class FakeAccessibility : public QDBusVirtualObject {
public:
    explicit FakeAccessibility(const QString& address);
    ~FakeAccessibility() override;

    bool enabled = true;
    bool setCalled = false;
    int launcherDelayMs = 0;  // how long the launcher takes to answer
    QString address;  // what GetAddress answers
    std::vector<QString> apps;  // bus names the registry lists

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection launcher_;
    QDBusConnection registry_;
};

}  // namespace winhop::test
