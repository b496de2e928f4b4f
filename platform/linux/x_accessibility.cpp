#include "platform/linux/x_accessibility.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "window_access/attributes.h"

namespace winhop::linux_host {
namespace {

// One obtained reference; the host counts them so that a test can see that
// none leak.
class XIdentity : public Element::Identity {
public:
    XIdentity(std::uint64_t key, std::shared_ptr<std::size_t> live)
        : Identity(key), live_(std::move(live)) {
        ++*live_;
    }
    ~XIdentity() override { --*live_; }

private:
    std::shared_ptr<std::size_t> live_;
};

bool processExists(Pid pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

XAccessibility::XAccessibility(XConnection& x, XWindows& windows) : x_(x), windows_(windows) {
    x_.addWatcher([this](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_DESTROY_NOTIFY) return;
        forget(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
    });
}

void XAccessibility::forget(xcb_window_t window) {
    if (watched_.erase(window) == 0) return;
    std::uint32_t& generation = generation_[window];
    generation = (generation + 1) & kGenerationMask;
}

Element XAccessibility::handleFor(const ElementRef& ref) {
    return Element(std::make_shared<XIdentity>(elementKey(ref), liveHandles_));
}

Element XAccessibility::windowHandle(xcb_window_t window) {
    if (!watched_.count(window)) {
        // Only to hear of its destruction; the mask is ours alone.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_.get(), window, XCB_CW_EVENT_MASK, &mask);
        watched_[window] = true;
    }
    return handleFor({ElementKind::Window, window, generation_[window]});
}

std::optional<xcb_window_t> XAccessibility::liveWindow(const Element& element) {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref || ref->kind != ElementKind::Window) return std::nullopt;
    const xcb_window_t window = ref->id;
    auto current = [&] {
        x_.absorbQueued();
        return watched_.count(window) && generation_[window] == ref->generation;
    };
    if (!current()) return std::nullopt;
    // The reply comes after any destruction the server told us of before it.
    if (!windows_.exists(window) || !current()) return std::nullopt;
    return window;
}

std::optional<ElementRef> XAccessibility::applicationOf(const WindowOwner& owner,
                                                        xcb_window_t window) {
    if (owner.pid) return ElementRef{ElementKind::AppByPid, static_cast<std::uint32_t>(*owner.pid), 0};
    if (owner.leader != XCB_WINDOW_NONE) return ElementRef{ElementKind::AppByLeader, owner.leader, 0};
    if (!owner.wmClass.empty()) {
        auto it = std::find(classes_.begin(), classes_.end(), owner.wmClass);
        if (it == classes_.end()) it = classes_.insert(classes_.end(), owner.wmClass);
        return ElementRef{ElementKind::AppByClass, static_cast<std::uint32_t>(it - classes_.begin()), 0};
    }
    // Nothing says more: the window is an application of its own.
    return ElementRef{ElementKind::AppByLeader, window, 0};
}

bool XAccessibility::applicationAlive(const ElementRef& app) {
    switch (app.kind) {
        case ElementKind::AppByPid: return processExists(static_cast<Pid>(app.id));
        case ElementKind::AppByLeader: return windows_.exists(app.id);
        case ElementKind::AppByClass: {
            const auto clients = windows_.clientsBottomToTop();
            const auto owners = windows_.owners(clients);
            return std::any_of(owners.begin(), owners.end(), [&](const auto& owner) {
                return owner && app.id < classes_.size() && owner->wmClass == classes_[app.id];
            });
        }
        default: return false;
    }
}

std::optional<Element> XAccessibility::focusedWindowOf(const ElementRef& app) {
    if (const auto active = windows_.activeWindow()) {
        const auto owner = windows_.owner(*active);
        if (owner && applicationOf(*owner, *active) == app) return windowHandle(*active);
    }
    // Not the active application: its topmost window.
    const auto clients = windows_.clientsBottomToTop();
    const auto owners = windows_.owners(clients);
    for (std::size_t i = clients.size(); i-- > 0;)
        if (owners[i] && applicationOf(*owners[i], clients[i]) == app) return windowHandle(clients[i]);
    return std::nullopt;
}

bool XAccessibility::isApiEnabled() { return !x_.broken() && windows_.supportsActiveWindow(); }

Element XAccessibility::createSystemWide() { return handleFor({ElementKind::SystemWide, 0, 0}); }

std::optional<AttributeValue> XAccessibility::copyAttributeValue(const Element& element,
                                                                 std::string_view attribute) {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref) return std::nullopt;
    switch (ref->kind) {
        case ElementKind::SystemWide: {
            if (attribute == kAXRole) return std::u16string(u"AXSystemWide");
            if (attribute != kAXFocusedApplication) return std::nullopt;
            const auto active = windows_.activeWindow();
            if (!active) return std::nullopt;
            const auto owner = windows_.owner(*active);
            if (!owner) return std::nullopt;
            return handleFor(*applicationOf(*owner, *active));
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

std::optional<AttributeValue> XAccessibility::windowAttribute(const ElementRef& ref,
                                                              xcb_window_t window,
                                                              std::string_view attribute) {
    if (attribute == kAXRole) return std::u16string(u"AXWindow");
    if (attribute == kAXWindow) return handleFor(ref);
    if (attribute != kAXPosition && attribute != kAXSize) return std::nullopt;
    const auto where = windows_.placement(window);
    if (!where) return std::nullopt;
    if (attribute == kAXPosition) return ScreenPoint{where->client.x, where->client.y};
    return ScreenSize{where->client.width, where->client.height};
}

std::optional<Element> XAccessibility::copyElementAtPosition(const Element& systemWide, float x,
                                                             float y) {
    const auto ref = systemWide ? elementFromKey(systemWide.key()) : std::nullopt;
    if (!ref || ref->kind != ElementKind::SystemWide) return std::nullopt;
    const auto window = windows_.clientAt(x, y);
    if (!window) return std::nullopt;
    return windowHandle(*window);
}

bool XAccessibility::performAction(const Element& element, std::string_view action) {
    if (action != kAXRaiseAction) return false;
    const auto window = liveWindow(element);
    return window && windows_.raise(*window);
}

std::optional<Pid> XAccessibility::pid(const Element& element) {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref) return std::nullopt;
    if (ref->kind == ElementKind::AppByPid) {
        if (!processExists(static_cast<Pid>(ref->id))) return std::nullopt;
        return static_cast<Pid>(ref->id);
    }
    const auto window = liveWindow(element);
    if (!window) return std::nullopt;
    const auto owner = windows_.owner(*window);
    if (!owner) return std::nullopt;
    return owner->pid;
}

}  // namespace winhop::linux_host
