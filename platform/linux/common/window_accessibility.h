#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/common/element_keys.h"
#include "platform/linux/common/tab_source.h"
#include "platform/linux/common/window_table.h"
#include "window_access/accessibility.h"

namespace winhop::linux_host {

// The accessibility service, answered from the host's mirror of the desktop
// without asking the display server anything. The system-wide element answers
// the focused application (the owner of the active window); an application answers its
// focused window; a window answers its role while it lives, its frame (the
// window manager's decorations included) and can be raised. A window's handle
// names one life of that window: once the window is destroyed or withdrawn
// its handles are dead, even when the server gives its ID to a new window.
//
// With a tab source, a browser's window (one whose process has a tab strip)
// holds its strip as its one child, a group whose one child is the strip's
// selected tab: a button that answers its box, its window, and a press by
// selecting it, and its role only while the tab lives. So the logic finds,
// binds and prunes a tab as it does a window.
class WindowAccessibility : public Accessibility {
public:
    WindowAccessibility(WindowActions& actions, const WindowTable& windows,
                        TabSource* tabs = nullptr);

    bool isApiEnabled() override;
    Element createSystemWide() override;
    std::optional<AttributeValue> copyAttributeValue(const Element& element,
                                                     std::string_view attribute) override;
    std::optional<Element> copyElementAtPosition(const Element& systemWide, float x,
                                                 float y) override;
    bool performAction(const Element& element, std::string_view action) override;
    std::optional<Pid> pid(const Element& element) override;
    // The element's process has a browser tab strip.
    bool belongsToBrowser(const Element& element) override;

    // The window a live window handle names, else none; its title and owner
    // are the table's (windows().title(), windows().owner()).
    std::optional<WindowId> liveWindow(const Element& element) const;
    // That window, or for a live tab the window it was found in.
    std::optional<WindowId> windowOf(const Element& element) const;
    // The handle names a browser tab, live or dead.
    static bool namesTab(const Element& element);
    const WindowTable& windows() const { return windows_; }
    std::size_t liveHandles() const { return *liveHandles_; }

private:
    Element handleFor(const ElementRef& ref);
    Element windowHandle(WindowId window);
    ElementRef applicationOf(WindowId window);
    std::optional<Element> focusedWindowOf(const ElementRef& app);
    bool applicationAlive(const ElementRef& app) const;
    std::optional<AttributeValue> windowAttribute(const ElementRef& ref, WindowId window,
                                                  std::string_view attribute);
    bool hasTabStrip(WindowId window) const;
    std::optional<AttributeValue> stripAttribute(const ElementRef& ref,
                                                 std::string_view attribute);
    std::optional<AttributeValue> tabAttribute(TabSlot slot, std::string_view attribute);
    Element tabHandle(HeldTab tab);

    WindowActions& actions_;
    const WindowTable& windows_;
    TabSource* tabs_;
    std::vector<std::string> classes_;  // AppByClass IDs index this
    std::shared_ptr<std::size_t> liveHandles_ = std::make_shared<std::size_t>(0);
};

}  // namespace winhop::linux_host
