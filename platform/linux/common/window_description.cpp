#include "platform/linux/common/window_description.h"

namespace winhop::linux_host {

WindowDescription describeElement(WindowAccessibility& accessibility, const ProcTable& processes,
                                  const Element& element) {
    WindowDescription description;
    const WindowTable& windows = accessibility.windows();
    // A tab is told by the window it is in, whose title is its selected tab's.
    const auto window = accessibility.windowOf(element);
    if (window) description.title = windows.title(*window).value_or("");
    if (const auto pid = accessibility.pid(element))
        if (auto name = processes.name(*pid)) description.application = std::move(*name);
    if (description.application.empty() && window)
        if (const WindowOwner* owner = windows.owner(*window)) description.application = owner->wmClass;
    return description;
}

}  // namespace winhop::linux_host
