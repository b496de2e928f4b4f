#pragma once

#include <string>

#include "platform/linux/common/proc_table.h"
#include "platform/linux/common/window_accessibility.h"
#include "window_access/element.h"

namespace winhop::linux_host {

// What a person recognises a bound element by.
struct WindowDescription {
    std::string title;        // empty when it has none or is gone
    std::string application;  // the process name, else the window's class
};

// The title and application of an element, as the host's window table knows
// them: it asks the display server nothing.
WindowDescription describeElement(WindowAccessibility& accessibility, const ProcTable& processes,
                                  const Element& element);

}  // namespace winhop::linux_host
