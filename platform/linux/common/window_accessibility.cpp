#include "platform/linux/common/window_accessibility.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "window_access/attributes.h"

namespace winhop::linux_host {
namespace {

// One obtained reference; the host counts them so that a test can see that
// none leak.
class WindowIdentity : public Element::Identity {
public:
    WindowIdentity(std::uint64_t key, std::shared_ptr<std::size_t> live)
        : Identity(key), live_(std::move(live)) {
        ++*live_;
    }
    ~WindowIdentity() override { --*live_; }

private:
    std::shared_ptr<std::size_t> live_;
};

bool processExists(Pid pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

WindowAccessibility::WindowAccessibility(WindowActions& actions, const WindowTable& windows)
    : actions_(actions), windows_(windows) {}

Element WindowAccessibility::handleFor(const ElementRef& ref) {
    return Element(std::make_shared<WindowIdentity>(elementKey(ref), liveHandles_));
}

Element WindowAccessibility::windowHandle(WindowId window) {
    return handleFor({ElementKind::Window, window, windows_.generation(window)});
}

std::optional<WindowId> WindowAccessibility::liveWindow(const Element& element) const {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref || ref->kind != ElementKind::Window || !windows_.alive(ref->id, ref->generation))
        return std::nullopt;
    return ref->id;
}

ElementRef WindowAccessibility::applicationOf(WindowId window) {
    if (const WindowOwner* known = windows_.owner(window)) {
        const WindowOwner& owner = *known;
        if (owner.pid) return {ElementKind::AppByPid, static_cast<std::uint32_t>(*owner.pid), 0};
        if (owner.leader != kNoWindow) return {ElementKind::AppByLeader, owner.leader, 0};
        if (!owner.wmClass.empty()) {
            auto it = std::find(classes_.begin(), classes_.end(), owner.wmClass);
            if (it == classes_.end()) it = classes_.insert(classes_.end(), owner.wmClass);
            return {ElementKind::AppByClass, static_cast<std::uint32_t>(it - classes_.begin()), 0};
        }
    }
    // Nothing says more (or its properties are still on their way): the
    // window is an application of its own.
    return {ElementKind::AppByLeader, window, 0};
}

bool WindowAccessibility::applicationAlive(const ElementRef& app) const {
    if (app.kind == ElementKind::AppByPid) return processExists(static_cast<Pid>(app.id));
    const auto clients = windows_.clients();
    return std::any_of(clients.begin(), clients.end(), [&](WindowId w) {
        const WindowOwner* owner = windows_.owner(w);
        if (app.kind == ElementKind::AppByLeader)
            return w == app.id || (owner && owner->leader == app.id);
        return app.kind == ElementKind::AppByClass && owner && app.id < classes_.size() &&
               owner->wmClass == classes_[app.id];
    });
}

std::optional<Element> WindowAccessibility::focusedWindowOf(const ElementRef& app) {
    if (const auto active = windows_.active())
        if (applicationOf(*active) == app) return windowHandle(*active);
    // Not the active application: its topmost window.
    const auto clients = windows_.clientsBottomToTop();
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        if (applicationOf(*it) == app) return windowHandle(*it);
    return std::nullopt;
}

bool WindowAccessibility::isApiEnabled() { return actions_.canActivate(); }

Element WindowAccessibility::createSystemWide() { return handleFor({ElementKind::SystemWide, 0, 0}); }

std::optional<AttributeValue> WindowAccessibility::copyAttributeValue(const Element& element,
                                                                 std::string_view attribute) {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref) return std::nullopt;
    switch (ref->kind) {
        case ElementKind::SystemWide: {
            if (attribute == kAXRole) return std::u16string(u"AXSystemWide");
            if (attribute != kAXFocusedApplication) return std::nullopt;
            const auto active = windows_.active();
            if (!active) return std::nullopt;
            return handleFor(applicationOf(*active));
        }
        case ElementKind::Window: {
            const auto window = liveWindow(element);
            if (!window) return std::nullopt;
            return windowAttribute(*ref, *window, attribute);
        }
        default: {
            if (!applicationAlive(*ref)) return std::nullopt;
            if (attribute == kAXRole) return std::u16string(u"AXApplication");
            if (attribute != kAXFocusedWindow) return std::nullopt;
            auto window = focusedWindowOf(*ref);
            if (!window) return std::nullopt;
            return *window;
        }
    }
}

std::optional<AttributeValue> WindowAccessibility::windowAttribute(const ElementRef& ref,
                                                              WindowId window,
                                                              std::string_view attribute) {
    if (attribute == kAXRole) return std::u16string(u"AXWindow");
    if (attribute == kAXWindow) return handleFor(ref);
    if (attribute != kAXPosition && attribute != kAXSize) return std::nullopt;
    // The frame: an overlay over the window covers its title bar too.
    const auto frame = windows_.frame(window);
    if (!frame) return std::nullopt;
    if (attribute == kAXPosition) return ScreenPoint{double(frame->x), double(frame->y)};
    return ScreenSize{double(frame->width), double(frame->height)};
}

std::optional<Element> WindowAccessibility::copyElementAtPosition(const Element& systemWide, float x,
                                                             float y) {
    const auto ref = systemWide ? elementFromKey(systemWide.key()) : std::nullopt;
    if (!ref || ref->kind != ElementKind::SystemWide) return std::nullopt;
    const auto window = windows_.clientAt(x, y);
    if (!window) return std::nullopt;
    return windowHandle(*window);
}

bool WindowAccessibility::performAction(const Element& element, std::string_view action) {
    if (action != kAXRaiseAction) return false;
    const auto window = liveWindow(element);
    if (!window) return false;
    actions_.raise(*window);
    return true;
}

std::optional<Pid> WindowAccessibility::pid(const Element& element) {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref) return std::nullopt;
    if (ref->kind == ElementKind::AppByPid) {
        if (!processExists(static_cast<Pid>(ref->id))) return std::nullopt;
        return static_cast<Pid>(ref->id);
    }
    const auto window = liveWindow(element);
    if (!window) return std::nullopt;
    const WindowOwner* owner = windows_.owner(*window);
    if (!owner) return std::nullopt;
    return owner->pid;
}

}  // namespace winhop::linux_host
