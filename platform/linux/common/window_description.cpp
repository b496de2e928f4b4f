#include "platform/linux/common/window_description.h"

namespace winhop::linux_host {

WindowDescription describeElement(WindowAccessibility& accessibility, const ProcTable& processes,
                                  const Element& element) {
    WindowDescription description;
    const WindowTable& windows = accessibility.windows();
    const auto window = accessibility.liveWindow(element);
    if (window) description.title = windows.title(*window).value_or("");
    if (const auto pid = accessibility.pid(element))
        if (auto name = processes.name(*pid)) description.application = std::move(*name);
    if (description.application.empty() && window)
        if (const WindowOwner* owner = windows.owner(*window)) description.application = owner->wmClass;
    return description;
}

}  // namespace winhop::linux_host
