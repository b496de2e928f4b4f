#pragma once

#include <string>

#include "platform/linux/desktop_mirror.h"
#include "platform/linux/proc_table.h"
#include "platform/linux/x_accessibility.h"
#include "window_access/element.h"

namespace winhop::linux_host {

// What a person recognises a bound element by.
struct WindowDescription {
    std::string title;        // empty when it has none or is gone
    std::string application;  // the process name, else the window's class
};

// The title and application of an element, as the mirror of the desktop
// knows them: it asks the server nothing.
WindowDescription describeElement(const DesktopMirror& mirror, XAccessibility& accessibility,
                                  const ProcTable& processes, const Element& element);

}  // namespace winhop::linux_host
