/*
 * Keeps an XDesktopMirror in step with the X server by turning events and replies into calls on
 * it. start() selects the root's events and then reload() asks for the window tree, the window
 * manager and the root's lists; windows new to the client list are then watched and read one by
 * one. Events either carry enough to change the mirror directly or cause the property or place
 * concerned to be asked for again. Answers come through XConnection::whenReplied in request order,
 * and several methods rely on that order to combine replies. Requests sent from a handler sit in
 * xcb's buffer until something flushes them, so code that adds one must see that a flush follows.
 */
#include "platform/linux/x11/x_desktop_feed.h"

#include <unistd.h>

#include <vector>

namespace winhop::linux_host {
namespace {

// The structure mask brings a client's own configure, map, unmap, reparent and destroy events,
// which the root's mask does not report once the client sits inside a frame. The property mask
// feeds onClientProperty().
constexpr std::uint32_t kClientEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
// The root's own structure too: its size changes with the screen's.
constexpr std::uint32_t kRootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_PROPERTY_CHANGE;

// An empty result, when the name cannot be had, leaves readOwner() to accept process IDs only from
// windows that name no machine or an empty one.
std::string localHostName() {
    char name[256] = {};
    // One byte is held back so that the zeroed buffer still ends in a NUL when the name fills it.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// A failed request (null) and a missing property (format 0) both come out as an empty list;
// readStackingList() looks at the reply's type first because it must tell them from a list that is
// really empty.
std::vector<WindowId> windowsOf(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const WindowId*>(xcb_get_property_value(reply));
    // The length is in bytes and a window takes four on the wire: 12 bytes are 3 windows.
    const int n = xcb_get_property_value_length(reply) / 4;
    return std::vector<WindowId>(data, data + n);
}

// Serves for WINDOW properties as well as CARDINAL ones, both being 32-bit values. The length is
// checked besides the format because the server answers a property of another type with its real
// format but no value, and reading it would run past the reply.
std::optional<std::uint32_t> cardinalOf(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
}

// None for a failed request or a missing property, while a property that exists but is empty gives
// an empty string. NULs inside the value are kept, which classPart() needs to find the border
// between its two parts.
std::optional<std::string> bytesOf(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

// Four CARDINALs, left, right, top, bottom; none when the window is gone,
// nothing around it when the property is missing or malformed.
std::optional<Extents> extentsOf(const xcb_get_property_reply_t* reply) {
    if (!reply) return std::nullopt;
    // Four 32-bit values take 16 bytes; a shorter value must not be read below.
    if (reply->format != 32 || xcb_get_property_value_length(reply) < 16) return Extents{};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // Values past int's range are a client's nonsense: nothing.
    for (int i = 0; i < 4; ++i)
        if (v[i] > 0xFFFF) return Extents{};
    return Extents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                   static_cast<int>(v[3])};
}

// A STRING property holds Latin-1.
std::string utf8FromLatin1(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Latin-1 codes are the first 256 of Unicode, so two bytes are enough: 0xE9 gives 0xC0
            // | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// WM_CLASS holds "instance\0class\0": the class part.
std::string classPart(const std::string& wmClass) {
    // For "xterm\0XTerm\0" the rest after the first NUL is "XTerm\0", and dropping its last NUL
    // leaves "XTerm". Without any NUL the whole value is taken, and when the class part is empty
    // the instance stands in for it.
    const auto nul = wmClass.find('\0');
    if (nul == std::string::npos) return wmClass;
    std::string rest = wmClass.substr(nul + 1);
    if (!rest.empty() && rest.back() == '\0') rest.pop_back();
    return rest.empty() ? wmClass.substr(0, nul) : rest;
}

// The position is the outer corner of the border, as X reports it, while width and height leave
// the border out: 100 wide with a border of 2 makes a box 104 wide. The sum is done in int, so
// large 16-bit sizes do not wrap.
Box boxOf(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height,
          std::uint16_t border) {
    return {x, y, width + 2 * border, height + 2 * border};
}

// Nothing is checked here: the caller must have matched response_type to T first. The result
// refers into the event and is good only as long as the event is.
template <typename T>
const T& as(const xcb_generic_event_t& event) {
    return reinterpret_cast<const T&>(event);
}

}  // namespace

// Only atoms are looked up here; no desktop state is asked for until start(). When the EWMH setup
// did not succeed its struct holds no usable atoms, so the same names are interned one by one.
XDesktopFeed::XDesktopFeed(XConnection& x, XDesktopMirror& mirror)
    : x_(x), mirror_(mirror), hostName_(localHostName()) {
    xcb_ewmh_connection_t* e = x_.ewmh();
    const bool ewmh = x_.ewmhReady();
    clientList_ = ewmh ? e->_NET_CLIENT_LIST : x_.atom("_NET_CLIENT_LIST");
    stacking_ = ewmh ? e->_NET_CLIENT_LIST_STACKING : x_.atom("_NET_CLIENT_LIST_STACKING");
    active_ = ewmh ? e->_NET_ACTIVE_WINDOW : x_.atom("_NET_ACTIVE_WINDOW");
    wmCheck_ = ewmh ? e->_NET_SUPPORTING_WM_CHECK : x_.atom("_NET_SUPPORTING_WM_CHECK");
    netName_ = ewmh ? e->_NET_WM_NAME : x_.atom("_NET_WM_NAME");
    pid_ = ewmh ? e->_NET_WM_PID : x_.atom("_NET_WM_PID");
    extents_ = ewmh ? e->_NET_FRAME_EXTENTS : x_.atom("_NET_FRAME_EXTENTS");
    // GTK's own, for windows that draw their decorations and shadow.
    shadow_ = x_.atom("_GTK_FRAME_EXTENTS");
    utf8_ = ewmh ? e->UTF8_STRING : x_.atom("UTF8_STRING");
    leader_ = x_.atom("WM_CLIENT_LEADER");
    // The watcher holds this object's address and XConnection offers no way to remove it, so the
    // feed must live for as long as events are dispatched.
    x_.addWatcher([this](const xcb_generic_event_t& event) { onEvent(event); });
}

void XDesktopFeed::start() {
    // Selected before anything is read: no change falls between a read and
    // the events that follow it.
    xcb_change_window_attributes(x_.get(), x_.root(), XCB_CW_EVENT_MASK, &kRootEvents);
    reload();
}

// Only sends the request, without deleting the property; the caller attaches the handler. The
// length is in 32-bit units, so 256 allows 1024 bytes, and a longer value arrives cut off there.
xcb_get_property_cookie_t XDesktopFeed::property(WindowId window, xcb_atom_t atom, xcb_atom_t type,
                                                 std::uint32_t longs) {
    return xcb_get_property(x_.get(), 0, window, atom, type, 0, longs);
}

// Runs at the start, and again when the window manager's check property changes or its check
// window is destroyed. The tree is asked for first, so the top levels are in the mirror before the
// client list's reply starts the reading of clients.
void XDesktopFeed::reload() {
    ++loads_;
    xcb_connection_t* c = x_.get();
    x_.whenReplied<xcb_query_tree_reply_t>(
        xcb_query_tree(c, x_.root()), [this](const xcb_query_tree_reply_t* tree) {
            if (!tree) return;
            const auto* children = xcb_query_tree_children(tree);
            const int n = xcb_query_tree_children_length(tree);
            std::vector<XDesktopMirror::TopLevel> tops;
            tops.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) tops.push_back({children[i], {}, false});
            // In place at once, so that the events that follow apply to it;
            // each one's box and map state follow as their replies come.
            mirror_.loadTopLevels(tops);
            // These requests go out at the latest with the flush in readClientList()'s handler,
            // whose reply comes after this one.
            for (int i = 0; i < n; ++i) readTopLevel(children[i]);
        });
    readWindowManager();
    readClientList();
    readStackingList();
    readActive();
    xcb_flush(c);
}

// The two answers are applied separately, and a window destroyed in the meantime gives null for
// them and changes nothing.
void XDesktopFeed::readTopLevel(WindowId window) {
    xcb_connection_t* c = x_.get();
    x_.whenReplied<xcb_get_geometry_reply_t>(
        xcb_get_geometry(c, window), [this, window](const xcb_get_geometry_reply_t* g) {
            if (g) mirror_.topLevelPlaced(window, boxOf(g->x, g->y, g->width, g->height, g->border_width));
        });
    // A window that is mapped under an unmapped ancestor is reported as unviewable, and counts as
    // mapped here.
    x_.whenReplied<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes(c, window), [this, window](const xcb_get_window_attributes_reply_t* a) {
            if (a) mirror_.topLevelMapped(window, a->map_state != XCB_MAP_STATE_UNMAPPED);
        });
}

// Takes two steps: the root's property names the check window, and that window carries the name.
// The callback runs at the end of either path, so its owner hears of a missing window manager too.
void XDesktopFeed::readWindowManager() {
    x_.whenReplied<xcb_get_property_reply_t>(
        property(x_.root(), wmCheck_, XCB_ATOM_WINDOW, 1), [this](const xcb_get_property_reply_t* r) {
            const auto check = cardinalOf(r);
            checkWindow_ = check ? *check : kNoWindow;
            if (checkWindow_ == kNoWindow) {
                mirror_.setWindowManagerName({});
                if (windowManagerRead_) windowManagerRead_();
                return;
            }
            x_.whenReplied<xcb_get_property_reply_t>(
                property(checkWindow_, netName_, utf8_, 256), [this](const xcb_get_property_reply_t* n) {
                    // A check window that vanished between the two requests gives a null reply,
                    // and so an empty name.
                    std::string name = bytesOf(n).value_or(std::string());
                    while (!name.empty() && name.back() == '\0') name.pop_back();
                    mirror_.setWindowManagerName(std::move(name));
                    if (windowManagerRead_) windowManagerRead_();
                });
            xcb_flush(x_.get());
        });
}

// The limit of 1 << 16 units leaves room for 65536 windows. A failed read counts as an empty list.
void XDesktopFeed::readClientList() {
    x_.whenReplied<xcb_get_property_reply_t>(
        property(x_.root(), clientList_, XCB_ATOM_WINDOW, 1u << 16),
        [this](const xcb_get_property_reply_t* r) {
            const std::vector<WindowId> listed = windowsOf(r);
            std::vector<WindowId> fresh;
            // Newcomers are picked out before the mirror takes the list, since afterwards they
            // could not be told from windows already watched.
            for (WindowId w : listed)
                if (!mirror_.client(w)) fresh.push_back(w);
            mirror_.setClientList(listed);
            // Asked again because only windows the mirror now holds as clients have anywhere to
            // put the answers.
            for (WindowId w : fresh)
                if (mirror_.client(w)) watchClient(w);
            xcb_flush(x_.get());
        });
}

void XDesktopFeed::readStackingList() {
    x_.whenReplied<xcb_get_property_reply_t>(
        property(x_.root(), stacking_, XCB_ATOM_WINDOW, 1u << 16),
        [this](const xcb_get_property_reply_t* r) {
            // spectrwm and dwm keep no stacking list: the tree's order stands in.
            if (!r || r->type == XCB_ATOM_NONE) mirror_.setStackingList(std::nullopt);
            else mirror_.setStackingList(windowsOf(r));
        });
}

// A missing property or a failed read sets no active window. The callback runs after the mirror is
// updated, whether or not the value differs from the last one.
void XDesktopFeed::readActive() {
    x_.whenReplied<xcb_get_property_reply_t>(
        property(x_.root(), active_, XCB_ATOM_WINDOW, 1), [this](const xcb_get_property_reply_t* r) {
            const auto active = cardinalOf(r);
            mirror_.setActive(active ? *active : kNoWindow);
            if (activeRead_) activeRead_();
        });
}

// Events are selected ahead of the reads, as in start(), so that a change made after a read is
// still reported. The flush is left to the caller.
void XDesktopFeed::watchClient(WindowId window) {
    xcb_connection_t* c = x_.get();
    // Ours alone: another client's event mask on the same window is its own.
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &kClientEvents);
    // The climb starts at the client itself, hence the same window twice.
    readParent(window, window);
    x_.whenReplied<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes(c, window), [this, window](const xcb_get_window_attributes_reply_t* a) {
            if (a) mirror_.clientMapped(window, a->map_state != XCB_MAP_STATE_UNMAPPED);
        });
    readOwner(window);
    readNetName(window);
    readWmName(window);
    readExtents(window);
    readShadow(window);
    readPlace(window);
}

// Geometry gives the size but a position relative to the parent, so the position comes from a
// second request that translates the window's origin to the root.
void XDesktopFeed::readPlace(WindowId window) {
    xcb_connection_t* c = x_.get();
    struct Geometry {
        std::uint16_t width, height, border;
    };
    // Shared by both handlers, which run after this function has returned. The geometry was asked
    // for first, so it is filled in by the time the translation arrives.
    auto geometry = std::make_shared<std::optional<Geometry>>();
    x_.whenReplied<xcb_get_geometry_reply_t>(
        xcb_get_geometry(c, window), [geometry](const xcb_get_geometry_reply_t* g) {
            if (g) *geometry = Geometry{g->width, g->height, g->border_width};
        });
    // The origin inside the border, in root coordinates.
    x_.whenReplied<xcb_translate_coordinates_reply_t>(
        xcb_translate_coordinates(c, window, x_.root(), 0, 0),
        [this, window, geometry](const xcb_translate_coordinates_reply_t* t) {
            // Without both answers the mirror keeps the box it had.
            if (!t || !*geometry) return;
            const Geometry& g = **geometry;
            // The translated point lies inside the border, so the border is taken off to reach the
            // outer corner: an origin at x 105 with a border of 5 and a width of 200 makes a box
            // from x 100, 210 wide.
            mirror_.clientPlaced(window, boxOf(static_cast<std::int16_t>(t->dst_x - g.border),
                                               static_cast<std::int16_t>(t->dst_y - g.border), g.width,
                                               g.height, g.border));
        });
}

// Climbs one level per reply: `window` is where the climb stands and `client` is the window it is
// made for. A window that is gone ends the climb.
void XDesktopFeed::readParent(WindowId window, WindowId client) {
    x_.whenReplied<xcb_query_tree_reply_t>(
        xcb_query_tree(x_.get(), window), [this, window, client](const xcb_query_tree_reply_t* tree) {
            if (!tree) return;
            mirror_.parentIs(window, tree->parent);
            // Frames nest (a client in a plate in a frame): climb to the root.
            const WindowId unknown = mirror_.unknownAncestor(window);
            // Getting the same window back would mean its parent is still not known after being
            // told, and asking again could go on without end. When the first step already
            // completes the chain no second place is needed, because watchClient() sends
            // readPlace() after this query and its answer comes later.
            if (unknown != kNoWindow && unknown != window) {
                readParent(unknown, client);
            } else if (unknown == kNoWindow && window != client && mirror_.client(client)) {
                // Its place was answered before its top level was known.
                readPlace(client);
            }
        });
}

// A change to one of the four properties reads them all again, since the mirror takes the owner as
// a whole.
void XDesktopFeed::readOwner(WindowId window) {
    struct Parts {
        std::optional<std::uint32_t> pid;
        std::optional<std::string> machine;
        std::optional<std::uint32_t> leader;
    };
    // Gathers the first three answers for the fourth handler. WM_CLASS must stay the last request:
    // its handler builds the owner from what the others have left here.
    auto parts = std::make_shared<Parts>();
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, pid_, XCB_ATOM_CARDINAL, 1),
        [parts](const xcb_get_property_reply_t* r) { parts->pid = cardinalOf(r); });
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64),
        [parts](const xcb_get_property_reply_t* r) { parts->machine = bytesOf(r); });
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, leader_, XCB_ATOM_WINDOW, 1),
        [parts](const xcb_get_property_reply_t* r) { parts->leader = cardinalOf(r); });
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
        [this, window, parts](const xcb_get_property_reply_t* r) {
            if (!r) return;  // the window is gone
            WindowOwner owner;
            // A process ID means something only on the machine the window runs on.
            const bool local = !parts->machine || parts->machine->empty() || *parts->machine == hostName_;
            // Zero and values above 0x7FFFFFFF, which a signed 32-bit process ID cannot hold,
            // leave owner.pid at its default.
            if (parts->pid && *parts->pid > 0 && *parts->pid <= 0x7FFFFFFF && local)
                owner.pid = static_cast<Pid>(*parts->pid);
            if (parts->leader) owner.leader = *parts->leader;
            owner.wmClass = classPart(bytesOf(r).value_or(std::string()));
            mirror_.setOwner(window, std::move(owner));
        });
}

// A missing name is passed on as none, so a title that was removed is cleared; a failed request
// leaves the old one.
void XDesktopFeed::readNetName(WindowId window) {
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, netName_, utf8_, 1024), [this, window](const xcb_get_property_reply_t* r) {
            if (r) mirror_.setNetName(window, bytesOf(r));
        });
}

// Any type is accepted because clients also store this name in types other than STRING. Only
// STRING is converted; the bytes of the others are passed on as they are.
void XDesktopFeed::readWmName(WindowId window) {
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024),
        [this, window](const xcb_get_property_reply_t* r) {
            if (!r) return;
            auto name = bytesOf(r);
            if (name && r->type == XCB_ATOM_STRING) name = utf8FromLatin1(*name);
            mirror_.setWmName(window, std::move(name));
        });
}

void XDesktopFeed::readExtents(WindowId window) {
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, extents_, XCB_ATOM_CARDINAL, 4), [this, window](const xcb_get_property_reply_t* r) {
            // A missing property sets zero extents, which clears earlier ones; only a failed
            // request leaves them as they were.
            if (const auto e = extentsOf(r)) mirror_.setExtents(window, *e);
        });
}

void XDesktopFeed::readShadow(WindowId window) {
    // The atom is none when it could not be interned, and a request for it would just fail.
    if (shadow_ == XCB_ATOM_NONE) return;
    x_.whenReplied<xcb_get_property_reply_t>(
        property(window, shadow_, XCB_ATOM_CARDINAL, 4), [this, window](const xcb_get_property_reply_t* r) {
            if (const auto e = extentsOf(r)) mirror_.setShadow(window, *e);
        });
}

// The event names the property but does not carry its value, so the value is asked for again. A
// deleted property comes this way too and is then read as missing.
void XDesktopFeed::onRootProperty(xcb_atom_t atom) {
    if (atom == clientList_) readClientList();
    else if (atom == stacking_) readStackingList();
    else if (atom == active_) readActive();
    else if (atom == wmCheck_) reload();  // a window manager took over
    else return;
    xcb_flush(x_.get());
}

void XDesktopFeed::onClientProperty(WindowId window, xcb_atom_t atom) {
    // The event mask set by watchClient() is not withdrawn when a window leaves the client list,
    // so its events can still arrive.
    if (!mirror_.client(window)) return;
    if (atom == netName_) readNetName(window);
    else if (atom == XCB_ATOM_WM_NAME) readWmName(window);
    else if (atom == extents_) readExtents(window);
    else if (atom == shadow_ && shadow_ != XCB_ATOM_NONE) readShadow(window);
    else if (atom == pid_ || atom == leader_ || atom == XCB_ATOM_WM_CLASS ||
             atom == XCB_ATOM_WM_CLIENT_MACHINE)
        readOwner(window);
    else return;
    xcb_flush(x_.get());
}

// The replies the server sent before this event have already been handed out, so the change is
// applied on top of them.
void XDesktopFeed::onEvent(const xcb_generic_event_t& event) {
    const WindowId root = x_.root();
    // The top bit marks an event sent by another client. Masking it lets the ConfigureNotify that
    // window managers send to a client be handled like the server's own.
    switch (event.response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto& e = as<xcb_create_notify_event_t>(event);
            // Windows are created unmapped, and a MapNotify follows if that changes. Children of
            // other windows are left to the parent climb.
            if (e.parent == root)
                mirror_.topLevelAdded(e.window, boxOf(e.x, e.y, e.width, e.height, e.border_width), false);
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            // The window may be a top level, a client or both, so both removals are tried. A
            // client directly under the root is reported twice, through the root's mask and its
            // own, so both calls must bear repeating.
            const auto& e = as<xcb_destroy_notify_event_t>(event);
            mirror_.topLevelRemoved(e.window);
            mirror_.clientDestroyed(e.window);
            if (e.window == checkWindow_ && checkWindow_ != kNoWindow) {
                // The window manager is gone; its lists stay on the root
                // until another comes. What it left behind is read again.
                checkWindow_ = kNoWindow;
                reload();
            }
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // The `event` field tells through whose mask the report came. For a child of the root
            // it gives the box and, in above_sibling, the window just beneath it in the stack,
            // none meaning the bottom. The second copy that a top-level client gets through its
            // own mask is skipped.
            const auto& e = as<xcb_configure_notify_event_t>(event);
            if (e.event == root && e.window != root) {
                mirror_.topLevelConfigured(e.window, boxOf(e.x, e.y, e.width, e.height, e.border_width),
                                           e.above_sibling);
            } else if (e.event == e.window && mirror_.client(e.window) && !mirror_.isTopLevel(e.window)) {
                // A client moved or resized inside its frame (or the window
                // manager said where the frame took it): where it is now.
                readPlace(e.window);
                xcb_flush(x_.get());
            }
            return;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto& e = as<xcb_circulate_notify_event_t>(event);
            if (e.event == root) mirror_.topLevelCirculated(e.window, e.place == XCB_PLACE_ON_TOP);
            return;
        }
        case XCB_MAP_NOTIFY: {
            // A framed client is reported through its own mask alone, so clientMapped() is called
            // whichever window the event came through.
            const auto& e = as<xcb_map_notify_event_t>(event);
            if (e.event == root) mirror_.topLevelMapped(e.window, true);
            mirror_.clientMapped(e.window, true);
            return;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto& e = as<xcb_unmap_notify_event_t>(event);
            if (e.event == root) mirror_.topLevelMapped(e.window, false);
            mirror_.clientMapped(e.window, false);
            return;
        }
        case XCB_REPARENT_NOTIFY: {
            // Told to the window, its old parent and its new one: each time the same.
            const auto& e = as<xcb_reparent_notify_event_t>(event);
            if (e.parent == root) {
                // The event carries no size, so a box of 1 by 1 holds the place until the answers
                // to readTopLevel() bring the real box and the map state.
                mirror_.topLevelAdded(e.window, boxOf(e.x, e.y, 1, 1, 0), false);
                readTopLevel(e.window);
            } else {
                mirror_.parentIs(e.window, e.parent);
                if (mirror_.client(e.window)) {
                    // The new parent may itself be unknown, as when a window manager has just made
                    // the frame; the climb then goes on from there. The place is read in any case,
                    // since the move into a frame can shift the client.
                    const WindowId unknown = mirror_.unknownAncestor(e.window);
                    if (unknown != kNoWindow) readParent(unknown, e.window);
                    readPlace(e.window);
                }
            }
            xcb_flush(x_.get());
            return;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& e = as<xcb_property_notify_event_t>(event);
            if (e.window == root) onRootProperty(e.atom);
            else onClientProperty(e.window, e.atom);
            return;
        }
        // Errors, whose response type is 0, also end here.
        default: return;
    }
}

}  // namespace winhop::linux_host
