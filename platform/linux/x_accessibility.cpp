/*
 * Answers accessibility queries by decoding the key inside an Element into a kind, an ID and a
 * generation, then looking that up in the desktop mirror. Queries start at the system-wide
 * element, which leads to an application, which leads to a window, and each step hands out a fresh
 * handle made by handleFor. Handles hold no window state, so whether the thing still exists is
 * checked again on each use. Applications are not X objects: applicationOf derives them from a
 * window's owner properties. Raising is passed on to XWindows.
 */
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
    // Shared rather than referenced, so a handle that outlives the XAccessibility that made it can
    // still count itself down.
    std::shared_ptr<std::size_t> live_;
};

// Signal 0 delivers nothing and only tests for the process. EPERM means it exists but belongs to
// another user. The pid > 0 test comes first because kill takes zero and negative numbers as
// process groups.
bool processExists(Pid pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

XAccessibility::XAccessibility(XConnection& x, XWindows& windows, const DesktopMirror& mirror)
    : x_(x), windows_(windows), mirror_(mirror) {}

Element XAccessibility::handleFor(const ElementRef& ref) {
    return Element(std::make_shared<XIdentity>(elementKey(ref), liveHandles_));
}

// Puts the window's present generation into the key, which later lets liveWindow tell this window
// from a newer one with the same ID.
Element XAccessibility::windowHandle(xcb_window_t window) {
    return handleFor({ElementKind::Window, window, mirror_.generation(window)});
}

// The mirror is asked about the generation stored in the handle, not the current one, so a reused
// window ID does not bring an old handle back to life. Application and system-wide elements give
// none.
std::optional<xcb_window_t> XAccessibility::liveWindow(const Element& element) const {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref || ref->kind != ElementKind::Window || !mirror_.alive(ref->id, ref->generation))
        return std::nullopt;
    return ref->id;
}

// Picks the strongest identity known: process ID, then client leader, then class, then the window
// itself, so there is an answer for every window. The answer can change: a window whose owner is
// not yet known is its own application, and may become an AppByPid once the mirror learns its
// process.
ElementRef XAccessibility::applicationOf(xcb_window_t window) {
    const DesktopMirror::Client* client = mirror_.client(window);
    if (client && client->owner) {
        const WindowOwner& owner = *client->owner;
        if (owner.pid) return {ElementKind::AppByPid, static_cast<std::uint32_t>(*owner.pid), 0};
        if (owner.leader != kNoWindow) return {ElementKind::AppByLeader, owner.leader, 0};
        if (!owner.wmClass.empty()) {
            auto it = std::find(classes_.begin(), classes_.end(), owner.wmClass);
            // Entries are only appended, so an index inside an older handle keeps its meaning.
            // With two classes stored, a new third one gets index 2, and the next window of that
            // class finds 2 again.
            if (it == classes_.end()) it = classes_.insert(classes_.end(), owner.wmClass);
            return {ElementKind::AppByClass, static_cast<std::uint32_t>(it - classes_.begin()), 0};
        }
    }
    // Nothing says more (or its properties are still on their way): the
    // window is an application of its own.
    return {ElementKind::AppByLeader, window, 0};
}

// An application known by process lives as long as the process, even without windows. The other
// kinds live only while some client window still maps to them.
bool XAccessibility::applicationAlive(const ElementRef& app) const {
    if (app.kind == ElementKind::AppByPid) return processExists(static_cast<Pid>(app.id));
    const auto& clients = mirror_.clientList();
    return std::any_of(clients.begin(), clients.end(), [&](WindowId w) {
        const DesktopMirror::Client* client = mirror_.client(w);
        const WindowOwner* owner = client && client->owner ? &*client->owner : nullptr;
        // The first test covers the fallback in applicationOf, where a window without owner
        // details stands as its own leader and no owner would name it.
        if (app.kind == ElementKind::AppByLeader)
            return w == app.id || (owner && owner->leader == app.id);
        return app.kind == ElementKind::AppByClass && owner && app.id < classes_.size() &&
               owner->wmClass == classes_[app.id];
    });
}

// The active window is tried first because the focused window need not be the topmost one. None
// when no listed client belongs to the application, which can happen while its process still runs.
std::optional<Element> XAccessibility::focusedWindowOf(const ElementRef& app) {
    if (const auto active = mirror_.active())
        if (applicationOf(*active) == app) return windowHandle(*active);
    // Not the active application: its topmost window.
    const auto clients = mirror_.clientsBottomToTop();
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        if (applicationOf(*it) == app) return windowHandle(*it);
    return std::nullopt;
}

// Without _NET_ACTIVE_WINDOW support there would be no focused application to start from, so the
// service counts as disabled.
bool XAccessibility::isApiEnabled() { return !x_.broken() && windows_.supportsActiveWindow(); }

Element XAccessibility::createSystemWide() { return handleFor({ElementKind::SystemWide, 0, 0}); }

// None stands for several cases alike: an empty or undecodable element, a dead one, an attribute
// its kind does not have, or a value the mirror lacks at the moment.
std::optional<AttributeValue> XAccessibility::copyAttributeValue(const Element& element,
                                                                 std::string_view attribute) {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref) return std::nullopt;
    switch (ref->kind) {
        case ElementKind::SystemWide: {
            if (attribute == kAXRole) return std::u16string(u"AXSystemWide");
            if (attribute != kAXFocusedApplication) return std::nullopt;
            const auto active = mirror_.active();
            if (!active) return std::nullopt;
            return handleFor(applicationOf(*active));
        }
        case ElementKind::Window: {
            const auto window = liveWindow(element);
            if (!window) return std::nullopt;
            return windowAttribute(*ref, *window, attribute);
        }
        // Kinds other than system-wide and window are treated as applications, and a dead one does
        // not even answer its role.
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

// The caller has already checked that the window is alive. The ref is passed along so that
// kAXWindow returns a handle of the same generation rather than looking it up anew.
std::optional<AttributeValue> XAccessibility::windowAttribute(const ElementRef& ref,
                                                              xcb_window_t window,
                                                              std::string_view attribute) {
    if (attribute == kAXRole) return std::u16string(u"AXWindow");
    if (attribute == kAXWindow) return handleFor(ref);
    if (attribute != kAXPosition && attribute != kAXSize) return std::nullopt;
    // The frame: an overlay over the window covers its title bar too.
    const auto frame = mirror_.frame(window);
    if (!frame) return std::nullopt;
    if (attribute == kAXPosition) return ScreenPoint{double(frame->x), double(frame->y)};
    return ScreenSize{double(frame->width), double(frame->height)};
}

// Only the system-wide element can be searched; any other gives none. The result is the client
// window at the point, not an element inside it.
std::optional<Element> XAccessibility::copyElementAtPosition(const Element& systemWide, float x,
                                                             float y) {
    const auto ref = systemWide ? elementFromKey(systemWide.key()) : std::nullopt;
    if (!ref || ref->kind != ElementKind::SystemWide) return std::nullopt;
    const auto window = mirror_.clientAt(x, y);
    if (!window) return std::nullopt;
    return windowHandle(*window);
}

// True means that the window was alive and the request was passed on, not that the window reached
// the front.
bool XAccessibility::performAction(const Element& element, std::string_view action) {
    if (action != kAXRaiseAction) return false;
    const auto window = liveWindow(element);
    if (!window) return false;
    windows_.raise(*window);
    return true;
}

// Application elements known by leader or class give none, since liveWindow accepts only windows.
// A window gives its owner's process ID, which may itself be missing.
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
    const DesktopMirror::Client* client = mirror_.client(*window);
    if (!client || !client->owner) return std::nullopt;
    return client->owner->pid;
}

}  // namespace winhop::linux_host
