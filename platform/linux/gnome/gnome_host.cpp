/*
 * Builds the GNOME services, wires them together and routes what the shell says. Each message
 * reaches a handler that updates the window mirror, the key source or the overlay. Where bindings,
 * windows or the focus may have changed, the handler also schedules planFirstKeys(), which tells
 * the key source the window behind each first key. Planning reads the state given through
 * follow(), so none happens before that call.
 */
#include "platform/linux/gnome/gnome_host.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

namespace winhop::linux_host {
namespace {

constexpr int kStartWaitMs = 5000;

}  // namespace

// handlers() runs while client_ is being built, before mirror_, keys_ and overlay_ exist. Its
// lambdas therefore only capture `this`, and must not be called until the constructor's body runs.
GnomeHost::GnomeHost(const DesktopSession& session, ShellServices& shell, const HostLog& log)
    : log_(log),
      shell_(shell),
      client_(QDBusConnection::sessionBus(), log, handlers()),
      windows_(client_, log, [this] { return keys_.activatedByShell(); }),
      accessibility_(windows_, mirror_),
      processes_(procTable_, windows_, mirror_, session),
      keys_(client_, log, layout_),
      application_([this] { return screenSize(); }),
      overlay_(client_, log, [this] { return screenSize().second; }) {
    keys_.setScreenHeight([this] { return screenSize().second; });
    replan_.setSingleShot(true);
    replan_.setInterval(0);
    QObject::connect(&replan_, &QTimer::timeout, [this] { planFirstKeys(); });
    // An empty string means success. A reason given here is kept, since the extension's presence
    // is checked only when there is none.
    unusable_ = client_.start();
    if (unusable_.empty() && !client_.extensionPresent())
        unusable_ =
            "winhop's GNOME Shell extension is not running: run winhop --setup-gnome, then log out "
            "and in again";
    if (!unusable_.empty()) return;
    // Start-up asks at once whether windows can be switched: the windows
    // must be known first. Only here, before any key, does winhop wait.
    QElapsedTimer waited;
    waited.start();
    // The shell's messages are handled inside this loop, so h.started can fill the mirror before
    // the constructor returns. state_ is still null, so nothing is planned yet.
    while (!client_.serving() && client_.extensionPresent() && waited.elapsed() < kStartWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!client_.serving())
        unusable_ = "winhop's GNOME Shell extension did not answer within " +
                    std::to_string(kStartWaitMs / 1000) + " seconds";
}

GnomeHost::~GnomeHost() {
    // The shared state has gone with the loop: nothing planned may read it
    // while the compositor is served on the way out.
    replan_.stop();
    // Without a state, afterMessage() cannot start the timer again for messages handled during
    // keys_.stop().
    state_ = nullptr;
    keys_.stop();
    log_.detail("activations sent: " + std::to_string(windows_.requests()) +
                "; overlay images sent: " + std::to_string(overlay_.imagesSent()));
}

GnomeShellHandlers GnomeHost::handlers() {
    GnomeShellHandlers h;
    h.started = [this](const std::vector<GnomeWindow>& windows, const std::vector<WindowId>& stacking,
                       WindowId focus) {
        mirror_.load(windows, stacking, focus);
        overlay_.forget();
        keys_.shellStarted();
        // Emptied so that the next plan compares as new and is sent again, even when the bindings
        // are the same as before the restart.
        firstKeys_.clear();
        afterMessage();
        std::string ids;
        for (const GnomeWindow& w : windows)
            ids += " " + std::to_string(w.id) + " (pid " + std::to_string(w.pid) + " " + w.wmClass + ")";
        log_.detail("GNOME Shell's extension serves winhop: " + std::to_string(windows.size()) +
                    " windows:" + ids);
    };
    h.window = [this](const GnomeWindow& w) { mirror_.update(w); };
    h.windowGone = [this](WindowId id) {
        mirror_.remove(id);
        afterMessage();
    };
    h.focus = [this](WindowId id) {
        mirror_.setFocus(id);
        windows_.focusMoved(id);
        // A binding made some other way (winhopctl set) is pre-programmed
        // by the next focus change at the latest.
        afterMessage();
    };
    h.stacking = [this](const std::vector<WindowId>& ids) { mirror_.setStacking(ids); };
    h.chord = [this](std::uint32_t index, std::uint32_t modifiers, int x, int y, WindowId activated) {
        keys_.chordTyped(index, modifiers, x, y, activated);
        afterMessage();
    };
    h.key = [this](std::uint32_t keycode, std::uint32_t modifiers) {
        keys_.keyTyped(keycode, modifiers);
        afterMessage();
    };
    h.modifiers = [this](std::uint32_t modifiers) {
        keys_.modifiersChanged(modifiers);
        afterMessage();
    };
    h.pointer = [this](int x, int y) { keys_.pointerMoved(x, y); };
    h.modalEnded = [this] { keys_.modalEnded(); };
    h.lost = [this](const std::string& why) {
        // The windows stay as last told: an extension turned on again (the
        // same shell) serves the same ones, and their bindings hold.
        overlay_.forget();
        keys_.shellLost();
        log_.warn(why + ": winhop takes no keys until the extension is back (log out and in "
                        "again if GNOME Shell does not bring it back)");
    };
    return h;
}

void GnomeHost::afterMessage() {
    // The timer fires once, at 0 ms, so a chord and a focus change handled in the same round lead
    // to one plan, made after both.
    if (state_ && !replan_.isActive()) replan_.start();
}

void GnomeHost::planFirstKeys() {
    if (!state_ || !client_.serving()) return;
    std::map<std::u16string, WindowId> first;
    // A binding whose window is no longer live is left out. If "a" was bound to window 7 and that
    // closes, {a: 7} becomes {}, which differs from firstKeys_ and is sent.
    for (const auto& [keys, element] : state_->keyWindows.entries())
        if (const auto window = accessibility_.liveWindow(element)) first.emplace(keys, *window);
    if (first == firstKeys_) return;
    firstKeys_ = first;
    keys_.preprogramFirstKeys(first);
}

Services GnomeHost::services() {
    // Filled by position, so the order must follow the fields of Services; application_ and
    // overlay_ each take two places.
    return Services{accessibility_,         processes_,         keys_,
                    layout_,                preferences_,       shell_.notifications(),
                    shell_.statusBar(),     shell_.alerts(),    shell_.aboutWindow(),
                    shell_.sounds(),        shell_.workspace(), application_,
                    application_,           overlay_,           overlay_};
}

void GnomeHost::settle() {
    QElapsedTimer waited;
    waited.start();
    // Any one of the three open conditions keeps it waiting; if the extension goes away, it stops
    // at once.
    while (waited.elapsed() < 2000 && client_.extensionPresent() &&
           (!client_.serving() || !keys_.chordsKnown() || client_.awaited() > 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::pair<double, double> GnomeHost::screenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0};
    // These are the right and bottom edges of all screens together, not a plain size: an area at x
    // 100 that is 1920 wide gives 2020. The second value is the height against which the pointer
    // and the overlay are flipped.
    const QRect all = screen->virtualGeometry();
    return {double(all.x() + all.width()), double(all.y() + all.height())};
}

}  // namespace winhop::linux_host
