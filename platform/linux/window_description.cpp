/*
 * Describes an element by its title and application, each left empty when no source has it.
 */
#include "platform/linux/window_description.h"

namespace winhop::linux_host {

WindowDescription describeElement(const DesktopMirror& mirror, XAccessibility& accessibility,
                                  const ProcTable& processes, const Element& element) {
    WindowDescription description;
    const auto window = accessibility.liveWindow(element);
    if (window) description.title = mirror.title(*window).value_or("");
    if (const auto pid = accessibility.pid(element))
        if (auto name = processes.name(*pid)) description.application = std::move(*name);
    // The class stands in only when no process name was found, and needs a live window whose
    // client in the mirror has an owner.
    if (description.application.empty() && window)
        if (const auto* client = mirror.client(*window); client && client->owner)
            description.application = client->owner->wmClass;
    return description;
}

}  // namespace winhop::linux_host
