#include "platform/linux/x11/x_windows.h"

#include <QTimer>
#include <algorithm>

#include "platform/linux/x11/window_manager_traits.h"

namespace winhop::linux_host {

XWindows::XWindows(XConnection& x, const XDesktopMirror& mirror, RestackAfterActivation& restacks,
                   const HostLog& log)
    : x_(x), mirror_(mirror), restacks_(restacks), log_(log) {}

bool XWindows::canActivate() { return !x_.broken() && supportsActiveWindow(); }

bool XWindows::supportsActiveWindow() {
    if (x_.broken() || !x_.ewmhReady()) return false;
    const auto supported =
        x_.wait(xcb_get_property_reply, xcb_ewmh_get_supported(x_.ewmh(), x_.screenNumber()));
    if (!supported || supported->type != XCB_ATOM_ATOM || supported->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const auto* end = atoms + xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, end, x_.ewmh()->_NET_ACTIVE_WINDOW) != end;
}

bool XWindows::compositorRunning() {
    const xcb_atom_t selection = x_.atom("_NET_WM_CM_S" + std::to_string(x_.screenNumber()));
    if (selection == XCB_ATOM_NONE) return false;
    const auto owner = x_.wait(xcb_get_selection_owner_reply, xcb_get_selection_owner(x_.get(), selection));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void XWindows::raise(WindowId window) { ask(window, true); }

void XWindows::activate(WindowId window) { ask(window, false); }

void XWindows::ask(xcb_window_t window, bool restack) {
    lastActivated_ = window;
    if (x_.broken()) return;
    // While a key waits for its answer, the first window asked for goes out
    // at once: a key-down switches to one window, and the window manager's
    // part of the switch starts the sooner (on openbox 45 µs before the rest
    // of the logic is done; bench/key_path_anatomy.sh). Asked for again,
    // nothing more goes but its restack; another window asked for by the
    // same key goes once the key has been handled, as any event's does.
    if (x_.frozen() && sentAt_ != x_.handling()) {
        sentAt_ = x_.handling();
        sentFor_ = window;
        pending_ = window;
        pendingRestack_ = restack;
        pendingTime_ = x_.eventTime();
        sendActivation();
        return;
    }
    if (x_.frozen() && window == sentFor_ && pending_ == XCB_WINDOW_NONE) {
        if (restack) restackAfter(window);
        return;
    }
    // A window the mirror shows active is asked for all the same: a click the
    // window manager has not got to yet may be about to change that.
    if (window != pending_) pendingRestack_ = false;
    pending_ = window;
    pendingRestack_ = pendingRestack_ || restack;
    pendingTime_ = x_.eventTime();
    if (sendQueued_) return;
    sendQueued_ = true;
    QTimer::singleShot(0, [this] { sendActivation(); });
}

void XWindows::activationsDone() { sendActivation(); }

void XWindows::sendActivation() {
    sendQueued_ = false;
    const xcb_window_t window = pending_;
    if (window == XCB_WINDOW_NONE || x_.broken()) return;
    pending_ = XCB_WINDOW_NONE;
    if (pendingRestack_) restackAfter(window);
    pendingRestack_ = false;
    if (x_.ewmhReady()) {
        // First, so that the window manager has focused the window by the
        // time it reads the request below; a window it cannot show (on a tag
        // not in view) it then marks urgent, which its bar shows.
        if (windowManagerTraits(mirror_.windowManagerName()).focusesOnPointerEntryOnly)
            enterAsThePointerWould(window, pendingTime_);
        // A pager need not name the window it sees active.
        xcb_ewmh_request_change_active_window(x_.ewmh(), x_.screenNumber(), window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, pendingTime_,
                                              XCB_WINDOW_NONE);
    }
    xcb_flush(x_.get());
}

void XWindows::restackAfter(xcb_window_t window) {
    // Without a window manager that takes activations the restack is all
    // there is; with one it follows its answer, and only where it left the
    // window under others (RestackAfterActivation).
    if (x_.ewmhReady()) {
        restacks_.activationSent(window);
        return;
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(x_.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(x_.get());
}

void XWindows::enterAsThePointerWould(xcb_window_t window, xcb_timestamp_t time) {
    if (!toldPointerEntry_) {
        toldPointerEntry_ = true;
        log_.note(mirror_.windowManagerName() +
                  " lets no other program activate a window (it marks the window urgent instead): winhop "
                  "focuses it as the pointer entering it would; a window on a tag not in view is only marked "
                  "urgent in " + mirror_.windowManagerName() + "'s bar");
    }
    // Sent to whoever selected pointer entry on the window: the window
    // manager, which selects it on every client it manages.
    xcb_enter_notify_event_t enter{};
    enter.response_type = XCB_ENTER_NOTIFY;
    enter.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    enter.time = time;
    enter.root = x_.root();
    enter.event = window;
    enter.child = XCB_WINDOW_NONE;
    enter.mode = XCB_NOTIFY_MODE_NORMAL;
    enter.same_screen_focus = 1;
    xcb_send_event(x_.get(), 0, window, XCB_EVENT_MASK_ENTER_WINDOW, reinterpret_cast<const char*>(&enter));
}

}  // namespace winhop::linux_host
