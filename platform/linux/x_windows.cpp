/*
 * Reads window state from the X server and sends raise and activate requests to the window
 * manager. Bulk reads work in two passes, sending the requests for all windows before awaiting the
 * first reply, so a long list costs about one round trip instead of several per window. Results
 * keep the order of the input, with an empty entry for a window that has gone, so callers can
 * match them by index. clientAt builds on this by pairing the stacking list with the placements.
 */
#include "platform/linux/x_windows.h"

#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>

namespace winhop::linux_host {
namespace {

// The last byte is kept out of gethostname's reach and stays zero, because a truncated name may
// come back unterminated. A failure gives an empty name, which matches no machine name that a
// window states.
std::string localHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// The value is read only when it has 32-bit items and at least 4 bytes; an absent property has
// format 0 and gives none.
std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    XPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Built from the stated length, because property data need not end in a NUL. An absent property
// gives none, while one that is present but empty gives an empty string.
std::optional<std::string> textProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    XPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// WM_CLASS holds "instance\0class\0": the class part.
std::string classPart(const std::string& wmClass) {
    // For "xterm\0XTerm\0" nul is 5, the rest is "XTerm\0", and dropping its last byte leaves
    // "XTerm". If the class part is empty, the instance part is used instead.
    const auto nul = wmClass.find('\0');
    if (nul == std::string::npos) return wmClass;
    std::string rest = wmClass.substr(nul + 1);
    if (!rest.empty() && rest.back() == '\0') rest.pop_back();
    return rest.empty() ? wmClass.substr(0, nul) : rest;
}

}  // namespace

XWindows::XWindows(XConnection& x) : x_(x), hostName_(localHostName()) {}

bool XWindows::supportsActiveWindow() {
    if (x_.broken() || !x_.ewmhReady()) return false;
    xcb_ewmh_get_atoms_reply_t supported;
    auto cookie = xcb_ewmh_get_supported(x_.ewmh(), x_.screenNumber());
    if (!xcb_ewmh_get_supported_reply(x_.ewmh(), cookie, &supported, nullptr)) return false;
    const xcb_atom_t wanted = x_.ewmh()->_NET_ACTIVE_WINDOW;
    // The search must finish before the wipe below, which frees the memory that supported.atoms
    // points into.
    const bool found = std::find(supported.atoms, supported.atoms + supported.atoms_len, wanted) !=
                       supported.atoms + supported.atoms_len;
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    return found;
}

bool XWindows::compositorRunning() {
    // The selection name carries the screen number: on screen 0 it is _NET_WM_CM_S0.
    const xcb_atom_t selection = x_.atom("_NET_WM_CM_S" + std::to_string(x_.screenNumber()));
    if (selection == XCB_ATOM_NONE) return false;
    XPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x_.get(), xcb_get_selection_owner(x_.get(), selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<xcb_window_t> XWindows::activeWindow() {
    if (!x_.ewmhReady()) return std::nullopt;
    xcb_window_t active = XCB_WINDOW_NONE;
    auto cookie = xcb_ewmh_get_active_window(x_.ewmh(), x_.screenNumber());
    if (!xcb_ewmh_get_active_window_reply(x_.ewmh(), cookie, &active, nullptr)) return std::nullopt;
    // A window manager may report no window, or the root, when nothing has focus; both count as no
    // active window.
    if (active == XCB_WINDOW_NONE || active == x_.root()) return std::nullopt;
    return active;
}

std::vector<xcb_window_t> XWindows::clientsBottomToTop() {
    if (!x_.ewmhReady()) return {};
    xcb_ewmh_get_windows_reply_t clients;
    auto cookie = xcb_ewmh_get_client_list_stacking(x_.ewmh(), x_.screenNumber());
    if (!xcb_ewmh_get_client_list_stacking_reply(x_.ewmh(), cookie, &clients, nullptr)) return {};
    // Copied out because the reply owns the array and the wipe frees it.
    std::vector<xcb_window_t> out(clients.windows, clients.windows + clients.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return out;
}

bool XWindows::exists(xcb_window_t window) {
    auto cookie = xcb_get_window_attributes(x_.get(), window);
    XPtr<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(x_.get(), cookie, nullptr));
    return reply != nullptr;
}

// Gives each window's client area and frame in root coordinates. An entry is empty when the
// attributes, geometry or origin request failed, as happens when a window is destroyed meanwhile.
std::vector<std::optional<WindowPlacement>> XWindows::placements(
    const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = x_.get();
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t extents;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) {
        // Translating the window's own (0, 0) to the root is needed because the geometry reply
        // gives a position relative to the parent, which may be a window manager's frame.
        cookies.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                           xcb_translate_coordinates(c, w, x_.root(), 0, 0),
                           xcb_ewmh_get_frame_extents(x_.ewmh(), w)});
    }
    std::vector<std::optional<WindowPlacement>> out;
    out.reserve(windows.size());
    for (const Cookies& k : cookies) {
        XPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        XPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, k.geometry, nullptr));
        XPtr<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, k.origin, nullptr));
        xcb_ewmh_get_extents_reply_t extents{};
        // Missing extents are not an error: the window may simply have no decorations, and with
        // zeros its frame equals its client area.
        if (!xcb_ewmh_get_frame_extents_reply(x_.ewmh(), k.extents, &extents, nullptr)) extents = {};
        // Tested only after all four replies are taken, so none is left unclaimed in xcb for a
        // window that is skipped.
        if (!attributes || !geometry || !origin) {
            out.emplace_back();
            continue;
        }
        WindowPlacement p;
        p.client = {static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                    static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
        // A client at (105, 130) of 800 x 600 with extents left 5, right 5, top 30 and bottom 5
        // gets a frame at (100, 100) of 810 x 635.
        p.frame = {p.client.x - extents.left, p.client.y - extents.top,
                   p.client.width + extents.left + extents.right,
                   p.client.height + extents.top + extents.bottom};
        p.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        out.push_back(p);
    }
    return out;
}

std::optional<WindowPlacement> XWindows::placement(xcb_window_t window) {
    // placements returns one entry per window given, so front() is valid even when the window is
    // gone.
    return placements({window}).front();
}

std::vector<std::optional<WindowOwner>> XWindows::owners(const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = x_.get();
    // Resolved before the batch, because the first lookup of an atom waits for the server.
    const xcb_atom_t leaderAtom = x_.atom("WM_CLIENT_LEADER");
    struct Cookies {
        xcb_get_property_cookie_t pid, machine, leader, wmClass;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) {
        // Property lengths are counted in 32-bit units: 64 allows 256 bytes of machine name and
        // 256 allows 1024 bytes of class. Longer values are cut off.
        cookies.push_back({xcb_ewmh_get_wm_pid(x_.ewmh(), w),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, 64),
                           xcb_get_property(c, 0, w, leaderAtom, XCB_ATOM_WINDOW, 0, 1),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256)});
    }
    std::vector<std::optional<WindowOwner>> out;
    out.reserve(windows.size());
    for (const Cookies& k : cookies) {
        std::uint32_t pid = 0;
        const bool hasPid = xcb_ewmh_get_wm_pid_reply(x_.ewmh(), k.pid, &pid, nullptr);
        const auto machine = textProperty(c, k.machine);
        const auto leader = windowProperty(c, k.leader);
        XPtr<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, k.wmClass, nullptr));
        // A window without WM_CLASS still sends a reply with an empty value, so a null reply means
        // that the request itself failed.
        if (!wmClass) {  // the window is gone
            out.emplace_back();
            continue;
        }
        WindowOwner owner;
        // A process ID means something only on the machine the window runs on.
        const bool local = !machine || machine->empty() || *machine == hostName_;
        // A window that states no machine counts as local. One from another host keeps its leader
        // and class but gets no process ID, as the number could match an unrelated process here.
        if (hasPid && pid > 0 && local) owner.pid = static_cast<Pid>(pid);
        if (leader) owner.leader = *leader;
        const auto* data = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
        owner.wmClass = classPart(
            std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(wmClass.get()))));
        out.push_back(std::move(owner));
    }
    return out;
}

std::optional<WindowOwner> XWindows::owner(xcb_window_t window) { return owners({window}).front(); }

std::optional<xcb_window_t> XWindows::clientAt(double x, double y) {
    const std::vector<xcb_window_t> clients = clientsBottomToTop();
    const auto where = placements(clients);
    // Runs from the top of the stack down, so the first hit is the window seen at the point. The
    // i-- > 0 form ends cleanly at 0 with an unsigned index and skips the loop for an empty list.
    for (std::size_t i = clients.size(); i-- > 0;) {
        if (!where[i] || !where[i]->viewable) continue;
        const ScreenRect& f = where[i]->frame;
        // Right and bottom edges are exclusive: a frame at x 100 with width 810 holds 909 but not
        // 910, so windows side by side never both claim a point.
        if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return clients[i];
    }
    return std::nullopt;
}

bool XWindows::raise(xcb_window_t window) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Under a window manager the request goes to it; on a destroyed window
    // it comes back as BadWindow.
    auto cookie = xcb_configure_window_checked(x_.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // This waits for the server's verdict, so a window already destroyed is never sent for
    // activation.
    if (x_.failed(cookie)) return false;
    activate(window);
    return true;
}

// Without the EWMH atoms nothing is sent and lastActivated_ keeps its old value.
void XWindows::activate(xcb_window_t window) {
    if (!x_.ewmhReady()) return;
    // A pager need not name the window it sees active; asking would cost a
    // round trip on every switch.
    xcb_ewmh_request_change_active_window(x_.ewmh(), x_.screenNumber(), window,
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, x_.lastInputTime(),
                                          XCB_WINDOW_NONE);
    // No reply is awaited, so the flush is what gets the request out now rather than with some
    // later one.
    xcb_flush(x_.get());
    lastActivated_ = window;
}

}  // namespace winhop::linux_host
