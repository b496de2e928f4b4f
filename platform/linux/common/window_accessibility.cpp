/*
 * Answers accessibility queries about applications, windows and browser tabs through handles that
 * carry only a key: an element's kind, ID and generation. A query decodes the key, checks that
 * what it names still lives in the window table, the tab source or the process list, and only then
 * reads its value. The way down runs from the system-wide element to the active window's
 * application, its focused window, the window's tab strip and the selected tab, each step
 * returning a new handle. Since no window state is kept in a handle, one whose window has closed
 * just stops answering.
 */
#include "platform/linux/common/window_accessibility.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "window_access/attributes.h"

namespace winhop::linux_host {
namespace {

// One obtained reference; the host counts them so that a test can see that
// none leak. A tab's keeps its tab in the source's slot.
class WindowIdentity : public Element::Identity {
public:
    // The counter is shared, not referenced, so a handle that outlives the WindowAccessibility
    // that made it can still count itself down.
    WindowIdentity(std::uint64_t key, std::shared_ptr<std::size_t> live,
                   std::shared_ptr<const void> hold = nullptr)
        : Identity(key), live_(std::move(live)), hold_(std::move(hold)) {
        ++*live_;
    }
    ~WindowIdentity() override { --*live_; }

private:
    std::shared_ptr<std::size_t> live_;
    // Never read: owning it is its whole effect, and it is let go when the last copy of the handle
    // goes.
    std::shared_ptr<const void> hold_;
};

constexpr std::u16string_view kSelectedTabDescription = u"selected tab";

TabSlot slotOf(const ElementRef& ref) { return {ref.id, ref.generation}; }

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but may not be
// signalled by this user. The test for a positive number must come first, because kill takes 0 and
// negative numbers as process groups.
bool processExists(Pid pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

WindowAccessibility::WindowAccessibility(WindowActions& actions, const WindowTable& windows,
                                         TabSource* tabs)
    : actions_(actions), windows_(windows), tabs_(tabs) {}

Element WindowAccessibility::handleFor(const ElementRef& ref) {
    return Element(std::make_shared<WindowIdentity>(elementKey(ref), liveHandles_));
}

// Stamps the handle with the window's generation at this moment, so the handle dies with this life
// of the window.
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

// Accepts a window or a tab; a tab strip's handle gives none here, although the strip belongs to a
// window.
std::optional<WindowId> WindowAccessibility::windowOf(const Element& element) const {
    if (const auto window = liveWindow(element)) return window;
    const auto ref = element ? elementFromKey(element.key()) : std::nullopt;
    if (!ref || ref->kind != ElementKind::Tab || !tabs_ || !tabs_->alive(slotOf(*ref)))
        return std::nullopt;
    const WindowId window = tabs_->window(slotOf(*ref));
    // The tab source gives only a window ID, so the table's own generation is passed back to ask
    // whether that ID is alive now, in whichever life.
    if (!windows_.alive(window, windows_.generation(window))) return std::nullopt;
    return window;
}

bool WindowAccessibility::namesTab(const Element& element) {
    const auto ref = element ? elementFromKey(element.key()) : std::nullopt;
    return ref && ref->kind == ElementKind::Tab;
}

// Takes the first thing known of the owner: process, then leader, then class. Windows count as one
// application only when they resolve to the same reference. For example, a window with pid 4100
// and leader 7 gives AppByPid 4100, while one with leader 7 and no pid gives AppByLeader 7, a
// different application.
ElementRef WindowAccessibility::applicationOf(WindowId window) {
    if (const WindowOwner* known = windows_.owner(window)) {
        const WindowOwner& owner = *known;
        if (owner.pid) return {ElementKind::AppByPid, static_cast<std::uint32_t>(*owner.pid), 0};
        if (owner.leader != kNoWindow) return {ElementKind::AppByLeader, owner.leader, 0};
        if (!owner.wmClass.empty()) {
            auto it = std::find(classes_.begin(), classes_.end(), owner.wmClass);
            // The list only grows, because handles keep the index as their ID: the first class
            // gets 0, the next new one 1, and a class met again its old index. Removing or
            // reordering entries would make existing handles name another application.
            if (it == classes_.end()) it = classes_.insert(classes_.end(), owner.wmClass);
            return {ElementKind::AppByClass, static_cast<std::uint32_t>(it - classes_.begin()), 0};
        }
    }
    // Nothing says more (or its properties are still on their way): the
    // window is an application of its own.
    return {ElementKind::AppByLeader, window, 0};
}

// A process is asked for directly; an application known by leader or class lives as long as one
// managed window belongs to it. The scan uses clients(), so windows without a place in the stack
// count too.
bool WindowAccessibility::applicationAlive(const ElementRef& app) const {
    if (app.kind == ElementKind::AppByPid) return processExists(static_cast<Pid>(app.id));
    const auto clients = windows_.clients();
    return std::any_of(clients.begin(), clients.end(), [&](WindowId w) {
        const WindowOwner* owner = windows_.owner(w);
        // The window's own ID is compared as well, because applicationOf names a window without a
        // known owner by that ID.
        if (app.kind == ElementKind::AppByLeader)
            return w == app.id || (owner && owner->leader == app.id);
        return app.kind == ElementKind::AppByClass && owner && app.id < classes_.size() &&
               owner->wmClass == classes_[app.id];
    });
}

// The active window wins even when another of the application's windows is stacked above it.
// Comparing goes through applicationOf, which may add a class to the list, so this can't be const.
std::optional<Element> WindowAccessibility::focusedWindowOf(const ElementRef& app) {
    if (const auto active = windows_.active())
        if (applicationOf(*active) == app) return windowHandle(*active);
    // Not the active application: its topmost window.
    const auto clients = windows_.clientsBottomToTop();
    // The list runs bottom to top, so walking it backwards meets the topmost match first.
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        if (applicationOf(*it) == app) return windowHandle(*it);
    // Reached also by a living application with no window in the stack, for instance a process
    // that has closed its last one.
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
        case ElementKind::TabStrip: return stripAttribute(*ref, attribute);
        case ElementKind::Tab: return tabAttribute(slotOf(*ref), attribute);
        // The application kinds, by pid, leader or class, share this branch; applicationAlive
        // answers false for a kind it doesn't know.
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

// The caller has already checked that the window is alive; `ref` and `window` name the same one.
std::optional<AttributeValue> WindowAccessibility::windowAttribute(const ElementRef& ref,
                                                              WindowId window,
                                                              std::string_view attribute) {
    if (attribute == kAXRole) return std::u16string(u"AXWindow");
    // The same key again, generation included, so the new handle lives exactly as long as the one
    // asked.
    if (attribute == kAXWindow) return handleFor(ref);
    // The strip's key borrows the window's ID and generation, and so dies with the window. For a
    // window without a strip, the children attribute falls through to the next test and gives
    // none.
    if (attribute == kAXChildren && hasTabStrip(window))
        return std::vector<Element>{handleFor({ElementKind::TabStrip, window, ref.generation})};
    if (attribute != kAXPosition && attribute != kAXSize) return std::nullopt;
    // The frame: an overlay over the window covers its title bar too.
    const auto frame = windows_.frame(window);
    if (!frame) return std::nullopt;
    if (attribute == kAXPosition) return ScreenPoint{double(frame->x), double(frame->y)};
    return ScreenSize{double(frame->width), double(frame->height)};
}

// The tab source is asked by process, so a window whose pid isn't known never has a strip.
bool WindowAccessibility::hasTabStrip(WindowId window) const {
    const WindowOwner* owner = windows_.owner(window);
    return tabs_ && owner && owner->pid && tabs_->hasTabStrip(*owner->pid);
}

// Named by its window: it lives while the window does and its browser has a
// strip, and lists the tab selected now.
std::optional<AttributeValue> WindowAccessibility::stripAttribute(const ElementRef& ref,
                                                                  std::string_view attribute) {
    // Passing hasTabStrip also proves that the tab source, the owner and its pid are there, which
    // the lines below dereference unchecked.
    if (!windows_.alive(ref.id, ref.generation) || !hasTabStrip(ref.id)) return std::nullopt;
    if (attribute == kAXRole) return std::u16string(kAXGroupRole);
    if (attribute == kAXWindow) return windowHandle(ref.id);
    if (attribute != kAXChildren) return std::nullopt;
    // One process can own several windows, so the ID, frame and title go along to say which one is
    // meant.
    TabWindow hint{ref.id, windows_.frame(ref.id), windows_.title(ref.id).value_or("")};
    auto tab = tabs_->selectedTab(*windows_.owner(ref.id)->pid, hint);
    // An empty list, not none: the strip itself is still there, only no selected tab was found.
    if (!tab) return std::vector<Element>{};
    return std::vector<Element>{tabHandle(std::move(*tab))};
}

// The hold moves into the handle's identity, which keeps the tab in its slot until the last copy
// of the handle is gone. The other handles have no hold.
Element WindowAccessibility::tabHandle(HeldTab tab) {
    const ElementRef ref{ElementKind::Tab, tab.slot.index, tab.slot.generation};
    return Element(std::make_shared<WindowIdentity>(elementKey(ref), liveHandles_, std::move(tab.hold)));
}

// Everything from the source's cache: a tab that died has no role, and its
// binding is dropped as a closed window's is.
std::optional<AttributeValue> WindowAccessibility::tabAttribute(TabSlot slot,
                                                                std::string_view attribute) {
    if (!tabs_ || !tabs_->alive(slot)) return std::nullopt;
    if (attribute == kAXRole) return std::u16string(kAXButtonRole);
    // The only tab a strip lists is its selected one.
    if (attribute == kAXRoleDescription) return std::u16string(kSelectedTabDescription);
    if (attribute == kAXWindow) {
        const WindowId window = tabs_->window(slot);
        // A tab can still be alive in the source while its window is already gone from the table;
        // it then has no window to name.
        if (!windows_.alive(window, windows_.generation(window))) return std::nullopt;
        return windowHandle(window);
    }
    if (attribute != kAXPosition && attribute != kAXSize) return std::nullopt;
    const auto box = tabs_->tabExtents(slot);
    if (!box) return std::nullopt;
    if (attribute == kAXPosition) return ScreenPoint{double(box->x), double(box->y)};
    return ScreenSize{double(box->width), double(box->height)};
}

// Hit-testing stops at the window: a point over a browser's tab strip gives the window, not the
// tab.
std::optional<Element> WindowAccessibility::copyElementAtPosition(const Element& systemWide, float x,
                                                             float y) {
    const auto ref = systemWide ? elementFromKey(systemWide.key()) : std::nullopt;
    if (!ref || ref->kind != ElementKind::SystemWide) return std::nullopt;
    const auto window = windows_.clientAt(x, y);
    if (!window) return std::nullopt;
    return windowHandle(*window);
}

// A press works only on a live tab and a raise only on a live window. True means that the request
// was passed on, not that it has taken effect.
bool WindowAccessibility::performAction(const Element& element, std::string_view action) {
    if (action == kAXPressAction) {
        const auto ref = element ? elementFromKey(element.key()) : std::nullopt;
        if (!ref || ref->kind != ElementKind::Tab || !tabs_ || !tabs_->alive(slotOf(*ref)))
            return false;
        tabs_->select(slotOf(*ref));
        return true;
    }
    if (action != kAXRaiseAction) return false;
    const auto window = liveWindow(element);
    if (!window) return false;
    actions_.raise(*window);
    return true;
}

// Each kind has its own proof of life before a pid is given: the process itself, the tab's slot,
// or the window's generation.
std::optional<Pid> WindowAccessibility::pid(const Element& element) {
    if (!element) return std::nullopt;
    const auto ref = elementFromKey(element.key());
    if (!ref) return std::nullopt;
    if (ref->kind == ElementKind::AppByPid) {
        if (!processExists(static_cast<Pid>(ref->id))) return std::nullopt;
        return static_cast<Pid>(ref->id);
    }
    if (ref->kind == ElementKind::Tab) {
        if (!tabs_ || !tabs_->alive(slotOf(*ref))) return std::nullopt;
        return tabs_->pid(slotOf(*ref));
    }
    if (ref->kind == ElementKind::TabStrip) {
        if (!windows_.alive(ref->id, ref->generation)) return std::nullopt;
        const WindowOwner* owner = windows_.owner(ref->id);
        return owner ? owner->pid : std::nullopt;
    }
    // Any kind left that isn't a window fails in liveWindow, so the system-wide element and
    // applications known by leader or class have no pid.
    const auto window = liveWindow(element);
    if (!window) return std::nullopt;
    const WindowOwner* owner = windows_.owner(*window);
    if (!owner) return std::nullopt;
    return owner->pid;
}

// Goes through pid(), so it holds for an application, window, strip or tab alike, and is false
// once the element is dead.
bool WindowAccessibility::belongsToBrowser(const Element& element) {
    const auto owner = pid(element);
    return owner && tabs_ && tabs_->hasTabStrip(*owner);
}

}  // namespace winhop::linux_host
