#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/linux/element_keys.h"
#include "platform/linux/x_connection.h"
#include "platform/linux/x_windows.h"
#include "window_access/accessibility.h"

namespace winhop::linux_host {

// The accessibility service over EWMH. The system-wide element answers the
// focused application (the owner of _NET_ACTIVE_WINDOW); an application
// answers its focused window; a window answers its role while it exists, its
// place and size, and can be raised. A window's handle stays bound to that one
// window: we watch each window we hand out, and once it is destroyed its
// handles are dead even when the server gives its ID to a new window.
class XAccessibility : public Accessibility {
public:
    XAccessibility(XConnection& x, XWindows& windows);

    bool isApiEnabled() override;
    Element createSystemWide() override;
    std::optional<AttributeValue> copyAttributeValue(const Element& element,
                                                     std::string_view attribute) override;
    std::optional<Element> copyElementAtPosition(const Element& systemWide, float x,
                                                 float y) override;
    bool performAction(const Element& element, std::string_view action) override;
    std::optional<Pid> pid(const Element& element) override;

    // The window a live window handle names, else none.
    std::optional<xcb_window_t> liveWindow(const Element& element);
    std::size_t liveHandles() const { return *liveHandles_; }

private:
    Element handleFor(const ElementRef& ref);
    Element windowHandle(xcb_window_t window);
    std::optional<ElementRef> applicationOf(const WindowOwner& owner, xcb_window_t window);
    std::optional<Element> focusedWindowOf(const ElementRef& app);
    bool applicationAlive(const ElementRef& app);
    std::optional<AttributeValue> windowAttribute(const ElementRef& ref, xcb_window_t window,
                                                  std::string_view attribute);
    void forget(xcb_window_t window);

    XConnection& x_;
    XWindows& windows_;
    // The life we are at for each window we watch; a destroyed window's next
    // life starts when its ID is handed out again.
    std::unordered_map<xcb_window_t, std::uint32_t> generation_;
    std::unordered_map<xcb_window_t, bool> watched_;
    std::vector<std::string> classes_;  // AppByClass IDs index this
    std::shared_ptr<std::size_t> liveHandles_ = std::make_shared<std::size_t>(0);
};

}  // namespace winhop::linux_host
