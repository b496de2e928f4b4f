/*
 * Builds the KWin desktop's services and wires them together. The feed reports windows into
 * mirror_, which the window services read; chords and grabbed keys meet in keys_, whose flag
 * changes start and stop the pointer probe. The constructor opens Wayland, sets the handlers and
 * then starts feed, chords and script, in that order and only if the feed starts. settle() runs
 * the event loop until chords and windows are in. Losing either the Wayland display or KWin's bus
 * name ends the program with exit code 1.
 */
#include "platform/linux/kwin/kwin_host.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <unistd.h>

namespace winhop::linux_host {

// Members are built in the order the header declares them, whatever this list says. windows_ takes
// mirror_, and keys_ takes shortcuts_, grab_ and layout_, so those must stay declared first. The
// lambda given to application_ reads wayland_, which is built later, so it must not be called
// during application_'s construction.
KWinHost::KWinHost(QDBusConnection bus, const DesktopSession& session, ShellServices& shell,
                   const HostLog& log)
    : bus_(bus),
      log_(log),
      shell_(shell),
      windows_(bus, mirror_),
      accessibility_(windows_, mirror_),
      processes_(procTable_, windows_, mirror_, session),
      application_([this] { return screenSize(); }),
      wayland_(log),
      management_(wayland_),
      overlay_(wayland_, log, [this] { return screenSize().second; }),
      probe_(wayland_, log),
      grab_(wayland_, log),
      shortcuts_(bus, log),
      guard_(log),
      keys_(shortcuts_, grab_, layout_, log),
      feed_(bus, log,
            {[this](const KWinWindowReport& report) { windowReported(report); },
             [this](const std::string& id) {
                 mirror_.remove(id);
                 management_.forget(id);
             },
             [this](const std::string& id) { windowActivated(id); },
             [this] { loaded_ = true; }}),
      script_(bus, log, kKWin5Flavour),
      kwinName_(bus, QStringLiteral("org.kde.KWin")) {
    // Not fatal: the constructor goes on without Wayland, and chords and window reports still work
    // over the bus.
    if (!wayland_.open())
        log_.warn("cannot reach KWin's Wayland display (" + wayland_.error() +
                  "): winhop runs without its overlay, sees a string's first key only and cannot "
                  "find the window under the pointer");
    if (management_.start())
        windows_.useWindowManagement(&management_);
    else if (wayland_.usable())
        log_.detail("KWin grants winhop no Wayland window management (org_kde_plasma_window_management, "
                    "granted by X-KDE-Wayland-Interfaces in winhop's desktop file): windows are activated "
                    "over the bus, a millisecond slower");
    // Neither connection has a context object, but both senders are members, so the lambdas cannot
    // be called once the host is gone.
    QObject::connect(&wayland_, &WaylandConnection::lost, [this] { onLost("its Wayland display"); });
    QObject::connect(&kwinName_, &BusNameWatch::vanished, [this] { onLost("org.kde.KWin on the bus"); });
    probe_.onPosition([this](ScreenPoint at) { keys_.pointerMoved(at, screenSize().second); });
    // Starts the probe only when a string asks for it: both TypeKey and SetKey_UnderMouse must be
    // set, and one alone gives false. Until follow() has set state_ the answer is also false.
    // flagsChanged() is the counterpart that stops the probe.
    keys_.setPointerNeed([this](std::uint64_t flags) {
        const bool needed = state_ && wayland_.usable() && (flags & state_->TypeKey) &&
                            (flags & state_->SetKey_UnderMouse);
        if (needed && !probe_.started()) probe_.start();
        return needed;
    });
    keys_.onFlags([this](std::uint64_t flags) { flagsChanged(flags); });
    windows_.onActivated([this] { keys_.windowActivated(); });
    windows_.onAnswered([this] { keys_.activationAnswered(); });
    // While binding, the window that is active is kept out; outside binding nothing is.
    windows_.leaveOut([this](WindowId window) { return keys_.binding() && mirror_.active() == window; });
    shortcuts_.onRegistered([this](const std::string& action) { guard_.registered(action); });
    // Comes last so that the handlers above are in place before the first window report, chord
    // answer or press.
    startFeed();
}

KWinHost::~KWinHost() {
    // Done here by hand, while every member still exists; it may block for up to a second until
    // kglobalaccel has let the chords go.
    shortcuts_.stop();
    script_.stop();
    log_.detail("activations sent: " + std::to_string(windows_.requests()) + "; keys from chords: " +
                std::to_string(keys_.chordKeys()) + ", from winhop's keyboard surface: " +
                std::to_string(keys_.grabbedKeys()) + "; calls refused for their sender: " +
                std::to_string(feed_.refusedCalls()));
}

bool KWinHost::kwinPresent(const QDBusConnection& bus) {
    const QDBusConnectionInterface* interface = bus.interface();
    if (!bus.isConnected() || !interface) return false;
    // Asks the bus and waits for the reply; a failed query counts as KWin being absent.
    const QDBusReply<bool> registered = interface->isServiceRegistered(QStringLiteral("org.kde.KWin"));
    return registered.isValid() && registered.value();
}

void KWinHost::startFeed() {
    // Only the winhop that holds the feed's name takes keys and loads the
    // script: a second copy, which start-up ends at once, must leave the
    // first one's alone.
    if (const auto why = feed_.start()) {
        log_.warn(*why + ": this winhop cannot hear KWin's windows (is another winhop running?)");
        return;
    }
    feeding_ = true;
    // The guard runs only if the chords can be followed; otherwise take() registers nothing and
    // there is nothing to guard.
    if (shortcuts_.start()) guard_.start();
    // Sets loaded_ whatever the string says, so settle() does not go on waiting for the script
    // after this callback.
    script_.start([this](const std::string&) { loaded_ = true; });
}

Services KWinHost::services() {
    // Filled by position, so the order matters. application_ and overlay_ stand twice because each
    // serves in two places.
    return Services{accessibility_,         processes_,         keys_,
                    layout_,                preferences_,       shell_.notifications(),
                    shell_.statusBar(),     shell_.alerts(),    shell_.aboutWindow(),
                    shell_.sounds(),        shell_.workspace(), application_,
                    application_,           overlay_,           overlay_};
}

// Call it after the chords were handed to take(): before that no answer is pending, settled() is
// already true and only the script is waited for.
void KWinHost::settle() {
    if (!feeding_) return;
    QElapsedTimer waited;
    waited.start();
    // Ends when the answers and the windows are both in, when KWin is lost, or after 5000 ms,
    // whichever is first.
    while (!lost_ && waited.elapsed() < 5000 && (!shortcuts_.settled() || !loaded_))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Taken by value because winhop's own windows are altered below before the mirror sees them.
void KWinHost::windowReported(KWinWindowReport report) {
    // KWin counts winhop's own surfaces (the overlay, the keyboard surface)
    // as windows; they are never targets.
    if (report.pid == ownPid_) report.normal = report.dialog = false;
    // Has to run before apply(), which gives the window its id: that way a window is logged when
    // it appears and not at each later report.
    if (!mirror_.idOf(report.id) && isSwitchable(report))
        log_.detail("KWin has a window " + report.id + " \"" + report.caption + "\"");
    mirror_.apply(report);
}

void KWinHost::windowActivated(const std::string& id) {
    // While winhop holds the keyboard, KWin calls its keyboard surface (or
    // nothing) active: the window the person was in stays the focused one.
    if (grab_.started() && !mirror_.idOf(id)) return;
    log_.detail("KWin activated " + (id.empty() ? std::string("no window") : id));
    mirror_.activate(id);
}

void KWinHost::flagsChanged(std::uint64_t flags) {
    if (!state_) return;
    const bool pointerWanted = (flags & state_->TypeKey) && (flags & state_->SetKey_UnderMouse);
    // Only ever stops the probe; the start is left to the pointer-need handler. The last position
    // is dropped with it, so it cannot pass for a fresh one.
    if (!pointerWanted && probe_.started()) {
        probe_.stop();
        keys_.forgetPointer();
    }
}

void KWinHost::onLost(const std::string& what) {
    // KWin going down can fire both the Wayland and the bus signal; only the first is acted on.
    // lost_ also ends settle()'s loop.
    if (lost_) return;
    lost_ = true;
    keys_.lost();
    // KWin is the Wayland session: without it there is no desktop to serve.
    log_.warn("lost KWin (" + what + ")");
    QCoreApplication::exit(1);
}

std::pair<double, double> KWinHost::screenSize() const {
    // Gives the layout's right and bottom edges, not its size: a box at x 100 with width 1920
    // yields 2020. Without outputs it is {0, 0}.
    if (const auto box = wayland_.outputs().layoutBox())
        return {double(box->x + box->width), double(box->y + box->height)};
    return {0, 0};
}

}  // namespace winhop::linux_host
