#include "platform/linux/window_description.h"

namespace winhop::linux_host {
namespace {

std::optional<std::string> stringProperty(XConnection& x, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) {
    if (property == XCB_ATOM_NONE) return std::nullopt;
    const auto cookie = xcb_get_property(x.get(), 0, window, property, type, 0, 1024);
    XPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// WM_CLASS holds "instance\0class\0": the class, else the instance.
std::string classOf(const std::string& wmClass) {
    const auto nul = wmClass.find('\0');
    if (nul == std::string::npos) return wmClass;
    std::string rest = wmClass.substr(nul + 1);
    if (const auto end = rest.find('\0'); end != std::string::npos) rest.resize(end);
    return rest.empty() ? wmClass.substr(0, nul) : rest;
}

}  // namespace

std::string windowTitle(XConnection& x, xcb_window_t window) {
    if (auto title = stringProperty(x, window, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING")))
        return *title;
    // WM_NAME may be of any text type; it is shown as it comes.
    return stringProperty(x, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY).value_or("");
}

WindowDescription describeElement(XConnection& x, XAccessibility& accessibility,
                                  const ProcTable& processes, const Element& element) {
    WindowDescription description;
    const auto window = accessibility.liveWindow(element);
    if (window) description.title = windowTitle(x, *window);
    if (const auto pid = accessibility.pid(element))
        if (auto name = processes.name(*pid)) description.application = std::move(*name);
    if (description.application.empty() && window)
        description.application =
            classOf(stringProperty(x, *window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).value_or(""));
    // Replies may have queued events behind them; they are served before the
    // loop sleeps again.
    x.absorbQueued();
    return description;
}

}  // namespace winhop::linux_host
