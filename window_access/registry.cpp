#include "window_access/registry.h"

#include "window_access/attributes.h"

namespace winhop {
namespace {

bool isAlive(Accessibility& ax, const Element& element) {
    return ax.copyAttributeValue(element, kAXRole).has_value();
}

// Drops the bindings of elements equal to `element` and those whose element has
// died. Each key is judged by its own entry, so removals never change another
// key's fate.
void pruneBindings(Context c, const Element& element) {
    KeyWindows& keyWindows = c.state.keyWindows;
    for (const std::u16string& key : keyWindows.keys()) {
        const Element* bound = keyWindows.find(key);
        if (*bound == element || !isAlive(c.host.accessibility, *bound)) keyWindows.remove(key);
    }
}

void bringProcessToFront(Context c, const Element& element) {
    auto pid = c.host.accessibility.pid(element);
    if (!pid) return;
    auto process = c.host.processes.processForPid(*pid);
    if (!process) return;
    c.host.processes.setFrontProcessFrontWindowOnly(*process);
}

}  // namespace

void associateKeyToWindow(Context c, std::u16string_view key, const Element& element) {
    if (!element) return;
    pruneBindings(c, element);
    if (key.empty()) return;
    if (c.state.keyWindows.find(key)) {
        if (c.state.replaceSound) c.host.sounds.play(c.state.replaceSound);
        bringWindowFromKey(c, key);
    }
    c.state.keyWindows.store(key, element);
    bringWindowFromKey(c, key);
}

void bringWindowFromKey(Context c, std::u16string_view key) {
    const Element* found = c.state.keyWindows.find(key);
    if (!found) return;
    // Hold our own reference: nothing below may change the registry, but the
    // element must outlive the calls either way.
    const Element bound = *found;
    Accessibility& ax = c.host.accessibility;

    std::optional<Element> toRaise = bound;
    auto role = copyAttribute<std::u16string>(ax, bound, kAXRole);
    if (role && *role == kAXButtonRole) {
        // A tab button: select the tab, then raise the window that holds it.
        ax.performAction(bound, kAXPressAction);
        toRaise = copyElementAttribute(ax, bound, kAXWindow);
    }
    if (!toRaise) return;
    ax.performAction(*toRaise, kAXRaiseAction);
    bringProcessToFront(c, *toRaise);
    ax.performAction(*toRaise, kAXRaiseAction);
}

}  // namespace winhop
