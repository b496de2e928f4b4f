/*
 * Wires the Linux desktop's services together on one X connection and hands them out as a single
 * bundle. Window and desktop state flows from the feed into the mirror, which the window, process
 * and tab services read; key and pointer events enter through the event source, whose hooks call
 * back into the other members. The constructor installs those hooks first, then starts the feed
 * and its dependents, and finally waits for the outstanding replies. The connection and the shell
 * are held by reference, so both must outlive the host.
 */
#include "platform/linux/x11/x_host.h"

#include <unistd.h>

#include <QDBusConnection>
#include <cstdlib>
#include <string>

#include "keyboard/key_labels.h"
#include "platform/linux/common/keycode_map.h"
#include "text/utf.h"

namespace winhop::linux_host {

// Members are built in the header's declaration order, not the order written here. The callback
// given to superKeyWatch_ reads events_, which is built later, so it must not run during
// construction.
XHost::XHost(XConnection& x, ShellServices& shell, const HostLog& log)
    : x_(x),
      shell_(shell),
      log_(log),
      mirror_(x.root()),
      feed_(x, mirror_),
      traySelection_(x),
      restacks_(x, mirror_),
      windows_(x, mirror_, restacks_, log),
      // The shell has opened the session bus already: no wait here.
      browserTabs_(QDBusConnection::sessionBus(), mirror_, log),
      accessibility_(windows_, mirror_, &browserTabs_.source()),
      // The session's programs were started on the display we are connected to.
      processes_(procTable_, windows_, mirror_,
                 DesktopSession::x11(x.displayName(), static_cast<unsigned>(::getuid()))),
      desktop_(mirror_, QDBusConnection::sessionBus(),
               std::getenv("XDG_CURRENT_DESKTOP") ? std::getenv("XDG_CURRENT_DESKTOP") : ""),
      superKeyWatch_(x, desktop_, log, shell.alerts(), [this] { return events_.holdingKeys(); }),
      events_(
          x, log,
          [this](std::uint8_t keycode) {
              const auto virtualKey = virtualKeyForXkbKeycode(keycode);
              return virtualKey ? utf8FromUtf16(handleEventKeyCode(layout_, *virtualKey)) : std::string("?");
          },
          [this](bool grabRefused, const std::string& typeName) {
              if (grabRefused)
                  superKeyWatch_.grabRefused(typeName);
              else
                  superKeyWatch_.heldWithoutOurGrab(typeName);
          }),
      untypable_(events_.keyGrabs(), events_.keyboard().modifiers, desktop_, log, shell.alerts()),
      clock_(x),
      notifications_(shell.notifications(), x, clock_, [this] { events_.drain(); }),
      application_([&x] { return x.rootSize(); }),
      overlay_([&x] { return x.rootSize().second; }, [this] { return windows_.compositorRunning(); }) {
    overlay_.onShownChanged([this](bool shown) { events_.overlayShown(shown); });
    events_.afterEachDrain([this] { restacks_.settle(); });
    events_.nameHoldersBy([this] { return desktop_.holders(); });
    events_.afterEachEvent([this] {
        // Sends the activation this event left pending now, instead of on a later turn of the main
        // loop.
        windows_.activationsDone();
        untypable_.afterEvent();
    });
    // Any client's frame will do: a window manager grabs the same shortcuts on each.
    events_.probeFramesFrom([this]() -> xcb_window_t {
        const auto active = mirror_.active();
        const auto clients = mirror_.clientsBottomToTop();
        // The list runs bottom to top, so with no active window and clients A, B, C this picks C;
        // with no clients it yields no window.
        const WindowId client = active ? *active : clients.empty() ? kNoWindow : clients.back();
        return client == kNoWindow ? xcb_window_t{XCB_WINDOW_NONE} : mirror_.topLevelOf(client);
    });
    feed_.onActiveRead([this] { events_.activeWindowChanged(); });
    feed_.onWindowManagerRead([this] {
        // Comes first because the look events_ then takes may name holders through desktop_.
        desktop_.windowManagerRead();
        events_.windowManagerChanged();
    });
    // After the feed's own watcher: the mirror has the new frame by then.
    x.addWatcher([this](const xcb_generic_event_t& event) {
        // The mask drops the bit that marks events sent by another client: 150 (128 + 22) counts
        // as ConfigureNotify, 22, too.
        if ((event.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) browserTabs_.somethingMoved();
    });
    feed_.start();
    browserTabs_.start();
    // Needs feed_ started, which selects the root events that announce a new tray manager.
    traySelection_.start();
    shell.followXEmbedTray(traySelection_);
    // Blocks until the start-up replies are in, so callers find the mirror loaded.
    events_.settle();
}

XHost::~XHost() {
    const XConnection::WaitCounts waits = x_.waitCounts();
    log_.detail("replies awaited: " + std::to_string(waits.awaited) + ", while a key was held: " +
                std::to_string(waits.awaitedWhileFrozen) + "; pointer queries sent: " +
                std::to_string(events_.pointer().queries()) + "; desktop loads: " +
                std::to_string(feed_.loads()));
}

Services XHost::services() {
    return Services{accessibility_,         processes_,         events_,
                    layout_,                preferences_,       notifications_,
                    shell_.statusBar(),     shell_.alerts(),    shell_.aboutWindow(),
                    shell_.sounds(),        shell_.workspace(), application_,
                    application_,           overlay_,           overlay_};
}

}  // namespace winhop::linux_host
