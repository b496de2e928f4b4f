/*
 * Declares a toolkit that stands in for seven application interfaces at once, and a notification
 * centre that stores observers until something is posted. Calls from the application add a log
 * line, change state, return a value or do nothing; further methods let a driver set conditions
 * and read results. The toolkit keeps references to the desktop and log, so both must outlive it.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/notifications.h"
#include "app/toolkit.h"
#include "platform/sim/effect_log.h"
#include "platform/sim/sim_desktop.h"

namespace winhop::sim {

// The status bar, alerts, About window, sounds, workspace, screens and the
// application object of the simulated desktop. The simulated person presses
// "OK" at once on every alert.
class SimToolkit : public StatusBar,
                   public Alerts,
                   public AboutWindow,
                   public Sounds,
                   public Workspace,
                   public Screens,
                   public Application {
public:
    SimToolkit(SimDesktop& desktop, EffectLog& log) : desktop_(desktop), log_(log) {}

    ToolkitHandle addStatusItem(const ToolkitHandle& image, const Menu& menu) override;
    void removeStatusItem(const ToolkitHandle& item) override;

    void runModal(const Alert& alert) override;

    // Display and level leave no trace in the log; makeKeyAndOrderFront() reports the window.
    void display() override {}
    void setLevelAboveAll() override {}
    void makeKeyAndOrderFront() override { log_.add("about shown"); }
    // A later handler replaces the earlier one, and clickLink() runs the one held.
    void setLinkHandler(std::function<void()> onClick) override { linkHandler_ = std::move(onClick); }

    ToolkitHandle soundNamed(std::u16string_view name) override;
    void play(const ToolkitHandle& sound) override;

    void openURL(std::u16string_view url) override { log_.add("url " + quoteText(url)); }

    ScreenRect mainScreenFrame() override { return desktop_.screen(); }

    void activateIgnoringOtherApps() override {}
    void terminate() override;
    bool terminated() const override { return terminated_; }
    std::u16string mainBundlePath() override { return bundlePath_; }
    ToolkitHandle imageForResource(std::u16string_view name, std::u16string_view type) override;

    // Driving and reading it.
    void setBundlePath(std::u16string path) { bundlePath_ = std::move(path); }
    void removeFunkSound() { funkExists_ = false; }
    bool iconShown() const { return item_ != nullptr; }
    // A click in the About window's link field.
    void clickLink();

private:
    SimDesktop& desktop_;
    EffectLog& log_;
    // The one current status item; empty means no icon. Adding a second replaces it, after which
    // the first handle no longer removes anything.
    ToolkitHandle item_;
    std::function<void()> linkHandler_;
    std::u16string bundlePath_ = u"/Applications/winhop.app";
    bool funkExists_ = true;
    bool terminated_ = false;
};

// The desktop-wide notification centre.
class SimNotificationCenter : public NotificationCenter {
public:
    void addObserver(const std::u16string& name, const std::u16string& object,
                     Observer observer) override;
    void post(const Notification& notification);

private:
    struct Registration {
        std::u16string name;
        std::u16string object;
        Observer observer;
    };
    // Kept in registration order, which is the order post() calls them in; an observer added twice
    // is called twice.
    std::vector<Registration> observers_;
};

}  // namespace winhop::sim
