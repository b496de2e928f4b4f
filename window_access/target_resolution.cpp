/*
 * Works out which element a command should act on and reads the positions and sizes that go with
 * it. Targets start from the system-wide element, either through the focused application or
 * through a hit test at the pointer, and are then narrowed to a window where one can be read. A
 * request for a tab goes on from that start element to a search of its children. Failed reads end
 * in a none element, untouched outputs or false, so callers must check before using a result.
 */
#include "window_access/target_resolution.h"

#include "window_access/attributes.h"

namespace winhop {
namespace {

// The first "selected tab" of the first group child that has one.
Element selectedTabIn(Accessibility& ax, const Element& window) {
    // Looks exactly two levels down: groups directly under the window, then their direct children.
    // A group that cannot be read or has no match is skipped, and the search goes on to the next.
    auto children = copyAttribute<std::vector<Element>>(ax, window, kAXChildren);
    if (!children) return {};
    for (const Element& child : *children) {
        auto role = copyAttribute<std::u16string>(ax, child, kAXRole);
        if (!role || *role != kAXGroupRole) continue;
        auto tabs = copyAttribute<std::vector<Element>>(ax, child, kAXChildren);
        if (!tabs) continue;
        for (const Element& tab : *tabs) {
            auto description = copyAttribute<std::u16string>(ax, tab, kAXRoleDescription);
            if (description && *description == u"selected tab") return tab;
        }
    }
    return {};
}

}  // namespace

Element windowFront(Context c) {
    Accessibility& ax = c.host.accessibility;
    if (!c.state.systemWideElement) return {};
    auto application = copyElementAttribute(ax, c.state.systemWideElement, kAXFocusedApplication);
    if (!application) return {};
    auto window = copyElementAttribute(ax, *application, kAXFocusedWindow);
    // An application without a readable focused window stands in for it, so the result is not
    // necessarily a window.
    return window ? *window : *application;
}

Element windowUnderMouse(Context c) {
    Accessibility& ax = c.host.accessibility;
    float x = 0;
    float y = 0;
    // Stopping here keeps the initial 0, 0 from being hit-tested as if the pointer were in the
    // corner.
    if (!getMousePosition(c, x, y)) return {};
    if (!c.state.systemWideElement) return {};
    auto element = ax.copyElementAtPosition(c.state.systemWideElement, x, y);
    if (!element || !*element) return {};
    auto window = copyElementAttribute(ax, *element, kAXWindow);
    return window ? *window : *element;
}

Element getFrontMostApp(Context c, int safariTab, int underMouse) {
    Element start = underMouse ? windowUnderMouse(c) : windowFront(c);
    if (!start || !safariTab) return start;
    // Gives none instead of falling back to the window, so a caller asking for a tab never
    // receives a whole window in its place.
    if (!c.host.accessibility.belongsToBrowser(start)) return {};
    return selectedTabIn(c.host.accessibility, start);
}

void getWindowPos(Context c, const Element& element, float& x, float& y) {
    auto position = copyAttribute<ScreenPoint>(c.host.accessibility, element, kAXPosition);
    if (!position) return;
    x = static_cast<float>(position->x);
    y = static_cast<float>(position->y);
}

void getWindowSize(Context c, const Element& element, float& width, float& height) {
    auto size = copyAttribute<ScreenSize>(c.host.accessibility, element, kAXSize);
    if (!size) return;
    width = static_cast<float>(size->width);
    height = static_cast<float>(size->height);
}

bool getMousePosition(Context c, float& x, float& y) {
    const auto p = c.host.events.pointerLocation();
    if (!p) return false;
    x = static_cast<float>(p->x);
    y = static_cast<float>(p->y);
    return true;
}

// Differs from getMousePosition only in origin: on a main screen 900 high, a y of 100 there is 800
// here. Compare these values with bottom-left coordinates, not with those from getWindowPos.
bool getMouseUnflippedPosition(Context c, float& x, float& y) {
    const auto p = c.host.events.pointerUnflippedLocation();
    if (!p) return false;
    x = static_cast<float>(p->x);
    y = static_cast<float>(p->y);
    return true;
}

}  // namespace winhop
