#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/desktop_mirror.h"
#include "platform/linux/element_keys.h"
#include "platform/linux/x_connection.h"
#include "platform/linux/x_windows.h"
#include "window_access/accessibility.h"

namespace winhop::linux_host {

// The accessibility service, answered from the mirror of the desktop without
// asking the X server anything. The system-wide element answers the focused
// application (the owner of _NET_ACTIVE_WINDOW); an application answers its
// focused window; a window answers its role while it lives, its frame (the
// window manager's decorations included) and can be raised. A window's handle
// names one life of that window: once the window is destroyed or withdrawn
// its handles are dead, even when the server gives its ID to a new window.
class XAccessibility : public Accessibility {
public:
    XAccessibility(XConnection& x, XWindows& windows, const DesktopMirror& mirror);

    bool isApiEnabled() override;
    Element createSystemWide() override;
    std::optional<AttributeValue> copyAttributeValue(const Element& element,
                                                     std::string_view attribute) override;
    std::optional<Element> copyElementAtPosition(const Element& systemWide, float x,
                                                 float y) override;
    bool performAction(const Element& element, std::string_view action) override;
    std::optional<Pid> pid(const Element& element) override;

    // The window a live window handle names, else none; its title and owner
    // are the mirror's (mirror().title(), mirror().client()->owner).
    std::optional<xcb_window_t> liveWindow(const Element& element) const;
    const DesktopMirror& mirror() const { return mirror_; }
    std::size_t liveHandles() const { return *liveHandles_; }

private:
    Element handleFor(const ElementRef& ref);
    Element windowHandle(xcb_window_t window);
    ElementRef applicationOf(xcb_window_t window);
    std::optional<Element> focusedWindowOf(const ElementRef& app);
    bool applicationAlive(const ElementRef& app) const;
    std::optional<AttributeValue> windowAttribute(const ElementRef& ref, xcb_window_t window,
                                                  std::string_view attribute);

    XConnection& x_;
    XWindows& windows_;
    const DesktopMirror& mirror_;
    std::vector<std::string> classes_;  // AppByClass IDs index this
    std::shared_ptr<std::size_t> liveHandles_ = std::make_shared<std::size_t>(0);
};

}  // namespace winhop::linux_host
