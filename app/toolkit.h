#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window_access/geometry.h"

namespace winhop {

// Something the toolkit loaded for us (an image, a sound, a status item);
// opaque to the program, kept alive by holding the pointer.
class ToolkitObject {
public:
    virtual ~ToolkitObject() = default;
};
using ToolkitHandle = std::shared_ptr<ToolkitObject>;

struct MenuEntry {
    std::u16string title;          // empty for a separator
    std::u16string keyEquivalent;  // empty: none
    std::function<void()> action;  // empty for a separator
    bool separator = false;
};

struct Menu {
    std::u16string title;
    std::vector<MenuEntry> entries;  // in position order
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // A variable-length item showing `image` (drawn highlighted while its menu
    // is open) that opens `menu` when clicked; none when there is no status bar.
    virtual ToolkitHandle addStatusItem(const ToolkitHandle& image, const Menu& menu) = 0;
    virtual void removeStatusItem(const ToolkitHandle& item) = 0;
};

struct Alert {
    std::u16string messageText;
    std::u16string informativeText;
    std::vector<std::u16string> buttons;
    bool warningStyle = true;
};

class Alerts {
public:
    virtual ~Alerts() = default;
    // Blocks until the person presses a button; the main loop's event sources
    // keep being served meanwhile.
    virtual void runModal(const Alert& alert) = 0;
};

class AboutWindow {
public:
    virtual ~AboutWindow() = default;
    virtual void display() = 0;
    virtual void setLevelAboveAll() = 0;  // the screen-saver window level
    virtual void makeKeyAndOrderFront() = 0;
    // Called by the host when its link field is clicked.
    virtual void setLinkHandler(std::function<void()> onClick) = 0;
};

class Sounds {
public:
    virtual ~Sounds() = default;
    virtual ToolkitHandle soundNamed(std::u16string_view name) = 0;  // none when missing
    virtual void play(const ToolkitHandle& sound) = 0;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual void openURL(std::u16string_view url) = 0;
};

class Screens {
public:
    virtual ~Screens() = default;
    virtual ScreenRect mainScreenFrame() = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual void activateIgnoringOtherApps() = 0;
    // Ends the application: nothing of the program runs afterwards.
    virtual void terminate() = 0;
    virtual bool terminated() const = 0;
    virtual std::u16string mainBundlePath() = 0;
    // The bundle resource `name` of type `type`, e.g. ("logosmall", "png").
    virtual ToolkitHandle imageForResource(std::u16string_view name, std::u16string_view type) = 0;
};

}  // namespace winhop
