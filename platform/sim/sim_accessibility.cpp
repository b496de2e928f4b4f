/*
 * Answers accessibility and process queries from the state of a SimDesktop, and turns raise, press
 * and bring-to-front requests into changes of that desktop plus a line in the effect log. Element
 * calls first resolve their handle through reachable, so switching accessibility off or killing an
 * element affects handles already given out. Process calls work on serial numbers instead, which
 * carry the pid, and do not depend on the accessibility switch.
 */
#include "platform/sim/sim_accessibility.h"

#include "text/utf.h"

namespace winhop::sim {
namespace {

// Never {0, 0}, which asks for the first process, whatever the pid.
ProcessSerialNumber serialOf(const SimProcess& p) { return {1, static_cast<std::uint32_t>(p.pid)}; }

}  // namespace

bool SimAccessibility::isApiEnabled() { return desktop_.accessibilityEnabled(); }

Element SimAccessibility::createSystemWide() { return desktop_.systemWideHandle(); }

const SimElement* SimAccessibility::reachable(const Element& handle) const {
    if (!desktop_.accessibilityEnabled()) return nullptr;
    const SimElement* e = desktop_.elementOf(handle);
    // A dead element keeps its place in the desktop, so its old handles still resolve and must be
    // turned away here.
    if (!e || e->dead) return nullptr;
    return e;
}

std::optional<AttributeValue> SimAccessibility::copyAttributeValue(const Element& handle,
                                                                   std::string_view attribute) {
    const SimElement* e = reachable(handle);
    // An injected failure looks to the caller just like an attribute the element lacks.
    if (!e || e->failingAttributes.count(std::string(attribute))) return std::nullopt;
    return attributeOf(*e, attribute);
}

std::optional<AttributeValue> SimAccessibility::attributeOf(const SimElement& e,
                                                            std::string_view attribute) {
    if (attribute == "AXRole") return e.role;
    if (attribute == "AXRoleDescription") {
        if (e.roleDescription) return *e.roleDescription;
        return std::nullopt;
    }
    // The system-wide element and applications offer only their focus attribute beyond the role
    // ones; they return here so that the window, children and geometry answers below serve just
    // windows and what they hold.
    switch (e.kind) {
        case ElementKind::SystemWide:
            if (attribute == "AXFocusedApplication" && !desktop_.focusedApp().empty())
                return desktop_.handleFor(desktop_.focusedApp());
            return std::nullopt;
        case ElementKind::Application:
            if (attribute == "AXFocusedWindow") {
                const SimProcess* p = desktop_.process(e.id);
                if (p && !p->focusedWindow.empty()) return desktop_.handleFor(p->focusedWindow);
            }
            return std::nullopt;
        default: break;
    }
    if (attribute == "AXWindow") return desktop_.handleFor(e.window);
    if (attribute == "AXChildren") {
        // A tab has no children attribute at all, while a childless window, group or child answers
        // with an empty list.
        if (e.kind == ElementKind::Tab) return std::nullopt;
        std::vector<Element> children;
        for (const std::string& id : e.children) children.push_back(desktop_.handleFor(id));
        return children;
    }
    if (attribute == "AXPosition" && e.rect) return ScreenPoint{e.rect->x, e.rect->y};
    if (attribute == "AXSize" && e.rect) return ScreenSize{e.rect->width, e.rect->height};
    return std::nullopt;
}

// The hit test knows two levels: the frontmost window at the point, then a tab in that window's
// groups. Over a group or another child the answer is the window itself.
std::optional<Element> SimAccessibility::copyElementAtPosition(const Element& systemWide, float x,
                                                               float y) {
    const SimElement* e = reachable(systemWide);
    if (!e || e->kind != ElementKind::SystemWide) return std::nullopt;
    auto window = desktop_.windowAt(x, y);
    if (!window) return std::nullopt;
    if (auto tab = desktop_.tabAt(*window, x, y)) return desktop_.handleFor(*tab);
    return desktop_.handleFor(*window);
}

bool SimAccessibility::performAction(const Element& handle, std::string_view action) {
    const SimElement* e = reachable(handle);
    if (!e || e->kind == ElementKind::SystemWide) return false;
    if (action == "AXRaise") {
        // Only a window is restacked, yet the action succeeds and is logged for other kinds too:
        // raising a tab t1 logs "raise t1" and moves nothing.
        if (e->kind == ElementKind::Window) desktop_.raiseWindow(e->id);
        log_.add("raise " + e->id);
        return true;
    }
    if (action == "AXPress") {
        if (e->kind == ElementKind::Tab) desktop_.selectTab(e->id);
        log_.add("press " + e->id);
        return true;
    }
    return false;
}

std::optional<Pid> SimAccessibility::pid(const Element& handle) {
    const SimElement* e = reachable(handle);
    if (!e || e->pidFails || e->kind == ElementKind::SystemWide) return std::nullopt;
    // The lookup is by application name, so each element of an application reports that
    // application's pid.
    const SimProcess* p = desktop_.process(e->app);
    if (!p) return std::nullopt;
    return p->pid;
}

// Through the same questions the logic would ask, so that a pid or a process
// name that cannot be read makes no browser, as ever.
bool SimAccessibility::belongsToBrowser(const Element& handle) {
    const auto owner = pid(handle);
    if (!owner) return false;
    const auto process = processForPid(*owner);
    if (!process) return false;
    const auto name = copyProcessName(*process);
    return name && *name == kSafariProcessName;
}

const SimProcess* SimAccessibility::processOf(ProcessSerialNumber psn) const {
    // The high half is 1 in each serial number made by serialOf, which also rules out {0, 0}.
    if (psn.high != 1) return nullptr;
    return desktop_.processWithPid(static_cast<Pid>(psn.low));
}

// A walk starts from {0, 0} and feeds each answer back in. With pids 1, 100 and 101 it yields {1,
// 1}, {1, 100}, {1, 101} and then none. If the previous process has quit in the meantime, the walk
// ends there.
std::optional<ProcessSerialNumber> SimAccessibility::nextProcess(ProcessSerialNumber previous) {
    const auto& list = desktop_.processes();
    if (previous == ProcessSerialNumber{}) {
        if (list.empty()) return std::nullopt;
        return serialOf(list.front());
    }
    const SimProcess* current = processOf(previous);
    const SimProcess* next = current ? desktop_.processAfter(current->pid) : nullptr;
    if (!next) return std::nullopt;
    return serialOf(*next);
}

std::optional<std::u16string> SimAccessibility::copyProcessName(ProcessSerialNumber psn) {
    const SimProcess* p = processOf(psn);
    if (!p) return std::nullopt;
    return utf16FromUtf8(p->name);
}

std::optional<ProcessSerialNumber> SimAccessibility::processForPid(Pid pid) {
    const SimProcess* p = desktop_.processWithPid(pid);
    if (!p) return std::nullopt;
    return serialOf(*p);
}

bool SimAccessibility::setFrontProcessFrontWindowOnly(ProcessSerialNumber psn) {
    const SimProcess* p = processOf(psn);
    if (!p) return false;
    const std::string name = p->name;
    // A plain process is logged but changes nothing. Without the test, one that shares its name
    // with an application would bring that application forward, because bringAppToFront searches
    // by name.
    if (p->application) desktop_.bringAppToFront(name);
    log_.add("front " + name);
    return true;
}

}  // namespace winhop::sim
