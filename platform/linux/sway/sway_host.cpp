/*
 * Joins two sway connections, a mirror of the desktop, the key bindings and the Wayland surfaces
 * into one set of services. Window and workspace events update the mirror through the feed and
 * then reach the key source, while other events go straight to the key source. After each event
 * the modifier flags decide whether frames are read again and whether the pointer probe runs, and
 * a zero timer plans the first keys. Losing either connection ends the event loop with exit code
 * 1.
 */
#include "platform/linux/sway/sway_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/linux/sway/sway_ipc_codec.h"
#include "platform/linux/sway/sway_window_events.h"

namespace winhop::linux_host {

// The function given to windows_ reads keys_, which is constructed later, so it must not be called
// before the constructor's body runs.
SwayHost::SwayHost(const std::string& swaySocket, const DesktopSession& session, ShellServices& shell,
                   const HostLog& log)
    : log_(log),
      shell_(shell),
      feed_(events_, mirror_, log),
      windows_(commands_, mirror_, [this] { return keys_.focusedBySway(); }),
      accessibility_(windows_, mirror_),
      processes_(procTable_, windows_, mirror_, session),
      keys_(commands_, log, layout_),
      application_([this] { return screenSize(); }),
      wayland_(log),
      overlay_(wayland_, log, [this] { return screenSize().second; }),
      probe_(wayland_, log) {
    // Both connections report to the same handler, set before open() so that a failed connection
    // is heard of too.
    commands_.setClosedHandler([this](const std::string& why) { onClosed(why); });
    events_.setClosedHandler([this](const std::string& why) { onClosed(why); });
    events_.setEventHandler(
        [this](std::uint32_t type, const std::string& payload) { onEvent(type, payload); });
    // A single shot of zero length runs from the event loop, so several events read in one go lead
    // to one planning.
    replan_.setSingleShot(true);
    replan_.setInterval(0);
    QObject::connect(&replan_, &QTimer::timeout, [this] { planFirstKeys(); });

    if (!wayland_.open())
        log_.warn("cannot reach sway's Wayland display (" + wayland_.error() +
                  "): winhop runs without its overlay and cannot find the window under the pointer");
    probe_.onPosition([this](ScreenPoint at) { keys_.pointerMoved(at, screenSize().second); });
    // Binding the window under the pointer waits for where the pointer is,
    // which only a surface under it learns (sway's IPC does not say).
    keys_.setPointerNeed([this](std::uint64_t flags) {
        return state_ && wayland_.usable() && (flags & state_->TypeKey) &&
               (flags & state_->SetKey_UnderMouse);
    });

    // The client queues requests until it is connected, so nothing here waits. Subscribing comes
    // before feed_.start(), so sway takes the subscription ahead of anything the feed asks on that
    // connection.
    commands_.open(swaySocket);
    events_.open(swaySocket);
    events_.subscribe(SwayEventSource::subscriptions());
    feed_.start();
    keys_.start(swaySocket);
}

SwayHost::~SwayHost() {
    // The shared state has gone with the loop: nothing planned may read it
    // while the compositor is served on the way out.
    replan_.stop();
    // With no state, afterEvent(), planFirstKeys() and the pointer check all stop at their first
    // test, even if events still arrive during keys_.stop().
    state_ = nullptr;
    keys_.stop();
    const auto waits = keys_.waitCounts();
    log_.detail("replies awaited: " + std::to_string(waits.awaited) + ", while a key was held: " +
                std::to_string(waits.awaitedWhileHandlingKey) + "; focus requests sent: " +
                std::to_string(windows_.requests()) + "; desktop loads: " +
                std::to_string(feed_.loads()));
}

Services SwayHost::services() {
    return Services{accessibility_,         processes_,         keys_,
                    layout_,                preferences_,       shell_.notifications(),
                    shell_.statusBar(),     shell_.alerts(),    shell_.aboutWindow(),
                    shell_.sounds(),        shell_.workspace(), application_,
                    application_,           overlay_,           overlay_};
}

// Runs the event loop, so handlers such as onEvent() are called from in here. It ends when the
// configuration is known and neither connection awaits a reply, when sway is lost, or after 1000
// ms, and does not tell the caller which.
void SwayHost::settle() {
    QElapsedTimer waited;
    waited.start();
    while (!lost_ && waited.elapsed() < 1000 &&
           (!keys_.configKnown() || commands_.awaited() > 0 || events_.awaited() > 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void SwayHost::onEvent(std::uint32_t type, const std::string& payload) {
    std::string error;
    if (type == sway_ipc::WindowEvent) {
        if (const auto event = parseSwayWindowEvent(payload, &error)) {
            feed_.apply(*event);
            keys_.windowChanged(*event);
        } else {
            log_.detail("a window event winhop cannot read: " + error);
        }
    } else if (type == sway_ipc::WorkspaceEvent) {
        if (const auto event = parseSwayWorkspaceEvent(payload, &error)) {
            feed_.apply(*event);
            keys_.workspaceChanged(*event);
        } else {
            log_.detail("a workspace event winhop cannot read: " + error);
        }
    } else {
        keys_.handleEvent(type, payload);
    }
    // Runs last, so that the flags it reads already include this event; it runs for an unreadable
    // payload too.
    afterEvent();
}

void SwayHost::afterEvent() {
    if (!state_) return;
    const std::uint64_t flags = keys_.flags();
    const std::uint64_t setModifiers =
        state_->SetKey_ActiveWindow | state_->SetKey_UnderMouse | state_->SetKey_SafariTab;
    // A floating window moved or resized sends no event: its frame is read
    // again when a binding may be about to show the overlay over it.
    if ((flags & setModifiers) && !(flagsSeen_ & setModifiers)) feed_.refresh();
    // The probe needs both modifiers. When either is let go the position is forgotten with it, so
    // the next press cannot use an old one.
    const bool pointerWanted = (flags & state_->TypeKey) && (flags & state_->SetKey_UnderMouse);
    if (pointerWanted && !probe_.started()) {
        probe_.start();
    } else if (!pointerWanted && probe_.started()) {
        probe_.stop();
        keys_.forgetPointer();
    }
    flagsSeen_ = flags;
    if (!replan_.isActive()) replan_.start();
}

void SwayHost::planFirstKeys() {
    if (!state_ || lost_) return;
    std::map<std::u16string, WindowId> first;
    // Entries whose window is no longer live are left out. The whole strings are passed on, not
    // just their first keys.
    for (const auto& [keys, element] : state_->keyWindows.entries())
        if (const auto window = accessibility_.liveWindow(element)) first.emplace(keys, *window);
    // This runs after every event, so an unchanged plan must return here or each event would set
    // the bindings up again.
    if (first == firstKeys_) return;
    firstKeys_ = first;
    keys_.preprogramFirstKeys(first);
}

void SwayHost::onClosed(const std::string& reason) {
    // One loss can close both connections; only the first is reported, and planning stops from
    // then on.
    if (lost_) return;
    lost_ = true;
    keys_.connectionLost(reason);
    // sway is gone, and with it the desktop we serve.
    log_.warn("lost sway (" + reason + ")");
    QCoreApplication::exit(1);
}

// Gives the right and bottom edges of the layout, not its size: a box at x 100 that is 1920 wide
// gives 2020. Without a layout both are 0.
std::pair<double, double> SwayHost::screenSize() const {
    if (const auto box = wayland_.outputs().layoutBox())
        return {double(box->x + box->width), double(box->y + box->height)};
    return {0, 0};
}

}  // namespace winhop::linux_host
