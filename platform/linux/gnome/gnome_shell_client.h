#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/common/host_log.h"
#include "platform/linux/gnome/gnome_mirror.h"

class QDBusServiceWatcher;
class QDBusPendingCallWatcher;

namespace winhop::linux_host {

// What the extension tells winhop, one handler each; none may be unset.
struct GnomeShellHandlers {
    std::function<void(const std::vector<GnomeWindow>&, const std::vector<WindowId>&, WindowId)>
        started;
    std::function<void(const GnomeWindow&)> window;
    std::function<void(WindowId)> windowGone;
    std::function<void(WindowId)> focus;
    std::function<void(const std::vector<WindowId>&)> stacking;
    // `activated`: the window the chord activated itself (SetActivations), or 0.
    std::function<void(std::uint32_t index, std::uint32_t modifiers, int x, int y, WindowId activated)>
        chord;
    std::function<void(std::uint32_t keycode, std::uint32_t modifiers)> key;
    std::function<void(std::uint32_t modifiers)> modifiers;
    std::function<void(int x, int y)> pointer;
    std::function<void()> modalEnded;
    // The extension went away (disabled, the shell restarting) or stopped
    // answering: everything it held for us is gone with it.
    std::function<void(const std::string& why)> lost;
};

// winhop's side of the extension's interface (extension/interface.js): a
// plain client on the session bus. It owns winhop's GNOME name, which is what
// the extension answers; it calls Start when the extension is (or comes) on
// the bus and takes the signals only from the extension's current owner.
// Nothing here waits: every call goes out at once and its reply, where one
// matters, comes to a handler later.
class GnomeShellClient : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kShellName = "com.glidera.Winhop.Shell";
    static constexpr const char* kShellPath = "/com/glidera/Winhop/Shell";
    static constexpr const char* kShellInterface = "com.glidera.Winhop.Shell1";
    static constexpr const char* kClientName = "com.glidera.Winhop.Gnome";
    // The interface's version, as extension/interface.js has it.
    static constexpr std::uint32_t kVersion = 3;

    GnomeShellClient(QDBusConnection bus, const HostLog& log, GnomeShellHandlers handlers);
    ~GnomeShellClient() override;

    // Takes winhop's name and starts serving; an empty text when it could,
    // else why not (another winhop holds the name, no session bus).
    // After start() failed: another program (another winhop) holds winhop's
    // name, which the extension answers alone.
    bool nameTaken() const { return nameTaken_; }
    std::string start();
    bool serving() const { return serving_; }
    // Whether the extension's name has an owner now (asked once, at start).
    bool extensionPresent() const;

    // For each accelerator, whether the shell gave it; `answer` is not
    // called when the extension is gone before it answers.
    void setChords(const std::vector<std::string>& accelerators, std::uint32_t holdMask,
                   std::function<void(const std::vector<bool>&)> answer);
    // For each chord of the list set last, a window it activates itself.
    void setActivations(const std::vector<WindowId>& windows);
    void activate(WindowId window);
    // `pixels`: a memory file of `stride` × `height` bytes, sent with the
    // call (the caller keeps its own descriptor).
    void showOverlay(int x, int y, int width, int height, int stride, int pixels);
    void hideOverlay();
    void endModal();
    // Calls still without their reply.
    int awaited() const { return awaited_; }

private slots:
    void onWindow(const QDBusMessage& message);
    void onWindowGone(const QDBusMessage& message);
    void onFocus(const QDBusMessage& message);
    void onStacking(const QDBusMessage& message);
    void onChord(const QDBusMessage& message);
    void onKey(const QDBusMessage& message);
    void onModifiers(const QDBusMessage& message);
    void onPointer(const QDBusMessage& message);
    void onModalEnded(const QDBusMessage& message);

private:
    void ownerChanged(const QString& newOwner);
    void callStart(int tries = 0);
    QDBusMessage call(const char* method) const;
    void send(const QDBusMessage& message);
    void asyncCall(const QDBusMessage& message, std::function<void(const QDBusMessage&)> replied);
    bool fromShell(const QDBusMessage& message) const;
    void connectSignal(const char* name, const char* slot);
    void unreadable(const char* what);

    QDBusConnection bus_;
    const HostLog& log_;
    GnomeShellHandlers handlers_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QString owner_;                // the extension's unique name, while it serves us
    std::uint64_t generation_ = 0;  // one per owner: replies to an earlier one are dropped
    bool serving_ = false;
    int awaited_ = 0;
    bool nameTaken_ = false;
};

}  // namespace winhop::linux_host
