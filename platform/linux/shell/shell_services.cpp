#include "platform/linux/shell/shell_services.h"

namespace winhop::linux_host {
namespace {

// Stand-ins until the desktop shell is built: no tray, alerts that are
// answered at once, no sounds, no channel.
class NoStatusBar : public StatusBar {
public:
    ToolkitHandle addStatusItem(const ToolkitHandle&, const Menu&) override { return nullptr; }
    void removeStatusItem(const ToolkitHandle&) override {}
};
class NoAlerts : public Alerts {
public:
    void runModal(const Alert&) override {}
};
class NoAboutWindow : public AboutWindow {
public:
    void display() override {}
    void setLevelAboveAll() override {}
    void makeKeyAndOrderFront() override {}
    void setLinkHandler(std::function<void()>) override {}
};
class NoSounds : public Sounds {
public:
    ToolkitHandle soundNamed(std::u16string_view) override { return nullptr; }
    void play(const ToolkitHandle&) override {}
};
class NoWorkspace : public Workspace {
public:
    void openURL(std::u16string_view) override {}
};
class NoNotifications : public NotificationCenter {
public:
    void addObserver(const std::u16string&, const std::u16string&, Observer) override {}
};

}  // namespace

struct ShellServices::Impl {
    NoStatusBar statusBar;
    NoAlerts alerts;
    NoAboutWindow about;
    NoSounds sounds;
    NoWorkspace workspace;
    NoNotifications notifications;
};

ShellServices::ShellServices() : impl_(std::make_unique<Impl>()) {}
ShellServices::~ShellServices() = default;

StatusBar& ShellServices::statusBar() { return impl_->statusBar; }
Alerts& ShellServices::alerts() { return impl_->alerts; }
AboutWindow& ShellServices::aboutWindow() { return impl_->about; }
Sounds& ShellServices::sounds() { return impl_->sounds; }
Workspace& ShellServices::workspace() { return impl_->workspace; }
NotificationCenter& ShellServices::notifications() { return impl_->notifications; }

}  // namespace winhop::linux_host
