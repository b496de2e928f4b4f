#include "platform/linux/x11/restack_after_activation.h"

namespace winhop::linux_host {
namespace {

// Far longer than a window manager takes to answer an activation, even over
// thousands of windows; short enough that a window it ignored comes up soon.
constexpr int kAnswerMs = 250;

}  // namespace

bool needsRestack(const XDesktopMirror& mirror, WindowId window) {
    const std::vector<WindowId> order = mirror.clientsBottomToTop();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (mirror.viewable(*it)) return *it != window;
    return true;
}

RestackAfterActivation::RestackAfterActivation(XConnection& x, const XDesktopMirror& mirror)
    : x_(x), mirror_(mirror) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(kAnswerMs);
    QObject::connect(&deadline_, &QTimer::timeout, [this] {
        if (pending_ != XCB_WINDOW_NONE) restack();
    });
}

void RestackAfterActivation::activationSent(xcb_window_t window) {
    // A later switch wins: the window it raises is the one to have on top.
    pending_ = window;
    deadline_.start();
}

void RestackAfterActivation::settle() {
    if (pending_ == XCB_WINDOW_NONE || mirror_.active() != pending_) return;
    if (needsRestack(mirror_, pending_)) {
        restack();
    } else {
        pending_ = XCB_WINDOW_NONE;
        deadline_.stop();
    }
}

void RestackAfterActivation::restack() {
    const xcb_window_t window = pending_;
    pending_ = XCB_WINDOW_NONE;
    deadline_.stop();
    if (x_.broken()) return;
    // Under a window manager the request goes to it.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(x_.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(x_.get());
}

}  // namespace winhop::linux_host
