#pragma once

#include <string>

#include "platform/linux/proc_table.h"
#include "platform/linux/x_accessibility.h"
#include "platform/linux/x_connection.h"
#include "window_access/element.h"

namespace winhop::linux_host {

// What a person recognises a bound element by.
struct WindowDescription {
    std::string title;        // empty when it has none or is gone
    std::string application;  // the process name, else the window's class
};

// A window's title: _NET_WM_NAME (UTF-8), else WM_NAME. Asks the server and
// waits: never while a key is held frozen.
std::string windowTitle(XConnection& x, xcb_window_t window);

// The title and application of an element; asks the server and waits, like
// windowTitle.
WindowDescription describeElement(XConnection& x, XAccessibility& accessibility,
                                  const ProcTable& processes, const Element& element);

}  // namespace winhop::linux_host
