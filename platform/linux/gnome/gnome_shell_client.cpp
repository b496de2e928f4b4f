/*
 * Connects winhop to its GNOME Shell extension over the session bus. start() takes winhop's name,
 * subscribes to the signals and watches who owns the extension's name; ownerChanged then checks
 * the owner's user, and callStart asks it to serve. Once a Start reply of the right version
 * arrives, `serving_` opens both directions: signals pass fromShell, are decoded and go to
 * `handlers_`, and requests go out through send or setChords. `generation_` ties each pending
 * reply to the owner it was asked of, so late answers fall away. Replies and signals need a
 * running Qt event loop.
 */
#include "platform/linux/gnome/gnome_shell_client.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QTimer>
#include <unistd.h>

#include "platform/linux/gnome/gnome_shell_messages.h"

namespace winhop::linux_host {
namespace {

// The extension trusts a new owner of winhop's name once it has checked its
// user, which takes it a round trip: until then it refuses, and Start is
// asked again.
constexpr int kStartTries = 100;
// With 100 tries this allows about two seconds of refusals, plus the time of the round trips.
constexpr int kStartRetryMs = 20;

}  // namespace

// Does nothing on the bus yet; that is left to start(). `log` is kept by reference and must
// outlive this object.
GnomeShellClient::GnomeShellClient(QDBusConnection bus, const HostLog& log,
                                   GnomeShellHandlers handlers)
    : bus_(std::move(bus)), log_(log), handlers_(std::move(handlers)) {}

GnomeShellClient::~GnomeShellClient() {
    // Gives the name back explicitly, since the bus connection may live longer than this object.
    // interface() is tested because it is null without a connection.
    if (bus_.isConnected() && bus_.interface())
        bus_.interface()->unregisterService(QLatin1String(kClientName));
}

std::string GnomeShellClient::start() {
    if (!bus_.isConnected() || !bus_.interface())
        return "cannot reach the session bus (" + bus_.lastError().message().toStdString() + ")";
    // Without queueing, a name already held is reported at once instead of being handed over
    // later, and no later program can take it from this one.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
        bus_.interface()->registerService(QLatin1String(kClientName),
                                          QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) {
        // A valid reply other than ServiceRegistered means that somebody holds the name; an
        // invalid one means that the request itself failed.
        nameTaken_ = taken.isValid();
        if (nameTaken_)
            return "another winhop is already running on this GNOME session; this one quits "
                   "(winhopctl quit ends the other)";
        return std::string("cannot take ") + kClientName + " on the session bus (" +
               taken.error().message().toStdString() + ")";
    }

    // Subscribed before Start can be sent, so no signal that follows its reply is missed. The
    // slots are looked up by these texts at run time, so renaming one means changing it here too.
    connectSignal("Window", SLOT(onWindow(QDBusMessage)));
    connectSignal("WindowGone", SLOT(onWindowGone(QDBusMessage)));
    connectSignal("Focus", SLOT(onFocus(QDBusMessage)));
    connectSignal("Stacking", SLOT(onStacking(QDBusMessage)));
    connectSignal("Chord", SLOT(onChord(QDBusMessage)));
    connectSignal("Key", SLOT(onKey(QDBusMessage)));
    connectSignal("Modifiers", SLOT(onModifiers(QDBusMessage)));
    connectSignal("Pointer", SLOT(onPointer(QDBusMessage)));
    connectSignal("ModalEnded", SLOT(onModalEnded(QDBusMessage)));

    // Set up before the owner is asked for below: an owner appearing in between is still noticed,
    // and if both report the same one, ownerChanged ignores the second.
    watcher_ = new QDBusServiceWatcher(QLatin1String(kShellName), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { ownerChanged(newOwner); });
    // Once, at start: whether the extension is there already.
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(QLatin1String(kShellName));
    // An invalid reply is no error: the extension is not there yet, and the watcher will tell when
    // it comes.
    if (owner.isValid()) ownerChanged(owner.value());
    return {};
}

// Says only that the name has an owner. It is also true while Start is pending, or after the owner
// was turned down, so use serving() to know whether calls go out.
bool GnomeShellClient::extensionPresent() const { return !owner_.isEmpty(); }

void GnomeShellClient::connectSignal(const char* name, const char* slot) {
    bus_.connect(QLatin1String(kShellName), QLatin1String(kShellPath), QLatin1String(kShellInterface),
                 QLatin1String(name), this, slot);
}

// Handles arrival, departure and replacement. A direct change from one owner to another first runs
// the departure part, then treats the new owner as a fresh arrival with its own check and Start.
void GnomeShellClient::ownerChanged(const QString& newOwner) {
    if (newOwner == owner_) return;
    if (!owner_.isEmpty()) {
        owner_.clear();
        // Makes replies and retry timers that belong to the departed owner recognisable as stale.
        ++generation_;
        const bool was = serving_;
        // Cleared before `lost` runs, so requests made from that handler are dropped. An owner
        // that never got as far as serving is not reported as lost.
        serving_ = false;
        if (was) handlers_.lost("winhop's GNOME Shell extension left the session bus");
    }
    if (newOwner.isEmpty()) return;
    owner_ = newOwner;
    ++generation_;
    // The extension must be the shell's, which runs as this user.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
    ask << newOwner;
    const std::uint64_t generation = generation_;
    asyncCall(ask, [this, generation, newOwner](const QDBusMessage& reply) {
        if (generation != generation_) return;
        const auto uid = readNumbers(reply, "u");
        // `||` keeps an unreadable reply from being dereferenced. After a mismatch no Start is
        // sent, so `serving_` stays false until the name changes hands.
        if (!uid || (*uid)[0] != std::int64_t(::getuid())) {
            log_.warn("the owner of " + std::string(kShellName) +
                      " on the session bus is not GNOME Shell of this user: winhop does not use it");
            return;
        }
        callStart();
    });
}

// `tries` counts the refusals so far. Only AccessDenied is asked again: with a limit of 100, tries
// 0 to 98 may schedule another, so one owner gets at most 100 Start calls. Another error, an
// unreadable reply or a different version ends the attempt.
void GnomeShellClient::callStart(int tries) {
    const std::uint64_t generation = generation_;
    asyncCall(call("Start"), [this, tries, generation](const QDBusMessage& reply) {
        if (generation != generation_) return;
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") &&
                tries + 1 < kStartTries) {
                // The owner may change during the delay, hence the second generation check when
                // the timer fires.
                QTimer::singleShot(kStartRetryMs, this, [this, tries, generation] {
                    if (generation == generation_) callStart(tries + 1);
                });
                return;
            }
            log_.warn("winhop's GNOME Shell extension refused to serve winhop (" +
                      reply.errorMessage().toStdString() + ")");
            return;
        }
        const auto start = readStartReply(reply);
        if (!start) {
            unreadable("its start");
            return;
        }
        // Must match exactly; an older and a newer extension are both turned down.
        if (start->version != kVersion) {
            log_.warn("winhop's GNOME Shell extension speaks version " + std::to_string(start->version) +
                      " of its interface, this winhop " + std::to_string(kVersion) +
                      ": the extension GNOME Shell loaded is another winhop's (log out and in again "
                      "after installing winhop)");
            return;
        }
        // Set before the handler runs, so that `started` can already call setChords and the other
        // requests.
        serving_ = true;
        handlers_.started(start->windows, start->stacking, start->focus);
    });
}

QDBusMessage GnomeShellClient::call(const char* method) const {
    // Addressed to the owner's unique name rather than the well-known one, so a call cannot reach
    // a program that takes the name over meanwhile.
    QDBusMessage message = QDBusMessage::createMethodCall(
        owner_, QLatin1String(kShellPath), QLatin1String(kShellInterface), QLatin1String(method));
    message.setAutoStartService(false);
    return message;
}

void GnomeShellClient::send(const QDBusMessage& message) {
    // A request made while not serving is dropped, not queued; callers have to repeat it after
    // `started`.
    if (!serving_) return;
    // Never waited for: only a refusal is worth a line, with --verbose.
    asyncCall(message, [this](const QDBusMessage& reply) {
        // Errors that arrive after the extension has left are expected and stay unlogged.
        if (reply.type() == QDBusMessage::ErrorMessage && serving_)
            log_.detail("GNOME Shell refused " + reply.errorMessage().toStdString());
    });
}

// Every method call to the extension or the bus daemon that awaits a reply here passes through
// this. The watcher is a child of this object and the connection is bound to it, so `replied` is
// not run after destruction.
void GnomeShellClient::asyncCall(const QDBusMessage& message,
                                 std::function<void(const QDBusMessage&)> replied) {
    ++awaited_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, replied = std::move(replied)](QDBusPendingCallWatcher* w) {
                // Counted down before `replied` runs, so a callback that sends another call sees a
                // correct awaited().
                --awaited_;
                const QDBusMessage reply = w->reply();
                // Deferred deletion, because the watcher is still emitting the signal that led
                // here.
                w->deleteLater();
                replied(reply);
            });
}

void GnomeShellClient::setChords(const std::vector<std::string>& accelerators,
                                 std::uint32_t holdMask,
                                 std::function<void(const std::vector<bool>&)> answer) {
    // `answer` is not called in this case, nor after a change of owner, a refusal or an unreadable
    // reply. Code that waits for it must allow for silence.
    if (!serving_) return;
    QStringList list;
    for (const std::string& a : accelerators) list << QString::fromStdString(a);
    QDBusMessage message = call("SetChords");
    // The arguments go out as a string array and an unsigned number; their order and types are
    // part of the interface.
    message << list << holdMask;
    const std::uint64_t generation = generation_;
    asyncCall(message, [this, generation, answer = std::move(answer)](const QDBusMessage& reply) {
        if (generation != generation_) return;
        const auto granted = readGrantedReply(reply);
        if (!granted) {
            if (reply.type() == QDBusMessage::ErrorMessage)
                log_.warn("GNOME Shell took none of winhop's chords (" +
                          reply.errorMessage().toStdString() + ")");
            else
                unreadable("its answer to the chords");
            return;
        }
        answer(*granted);
    });
}

void GnomeShellClient::setActivations(const std::vector<WindowId>& windows) {
    QList<uint> ids;
    // The order is kept, since a window belongs to the chord at the same position.
    for (WindowId w : windows) ids << uint(w);
    QDBusMessage message = call("SetActivations");
    message << QVariant::fromValue(ids);
    send(message);
}

void GnomeShellClient::activate(WindowId window) {
    QDBusMessage message = call("Activate");
    message << uint(window);
    send(message);
}

void GnomeShellClient::showOverlay(int x, int y, int width, int height, int stride, int pixels) {
    QDBusMessage message = call("ShowOverlay");
    message << x << y << width << height << stride
            << QVariant::fromValue(QDBusUnixFileDescriptor(pixels));
    // QDBusUnixFileDescriptor duplicates the descriptor, so the message holds its own copy and the
    // caller still has to close `pixels`.
    send(message);
}

void GnomeShellClient::hideOverlay() { send(call("HideOverlay")); }
void GnomeShellClient::endModal() { send(call("EndModal")); }

bool GnomeShellClient::fromShell(const QDBusMessage& message) const {
    // message.service() is the sender's unique name. Signals from another sender, or from the
    // owner before Start is answered, are ignored; the Start reply brings the windows, stacking
    // and focus to begin with.
    return serving_ && !owner_.isEmpty() && message.service() == owner_;
}

void GnomeShellClient::unreadable(const char* what) {
    log_.warnOnce(std::string("winhop cannot read ") + what +
                  " from its GNOME Shell extension: the extension installed is not the one of this "
                  "winhop (run winhop --setup-gnome, then log in again)");
}

void GnomeShellClient::onWindow(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    if (const auto window = readWindowSignal(message)) handlers_.window(*window);
    else unreadable("a window");
}

void GnomeShellClient::onWindowGone(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    // readNumbers returns one number for each letter of the signature, so indexing the result here
    // and in the slots below stays in range.
    if (const auto n = readNumbers(message, "u")) handlers_.windowGone(WindowId((*n)[0]));
    else unreadable("a closed window");
}

void GnomeShellClient::onFocus(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    if (const auto n = readNumbers(message, "u")) handlers_.focus(WindowId((*n)[0]));
    else unreadable("the focus");
}

void GnomeShellClient::onStacking(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    if (const auto ids = readStackingSignal(message)) handlers_.stacking(*ids);
    else unreadable("the stacking");
}

void GnomeShellClient::onChord(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    // In order: chord index, modifiers, x, y and the window already activated. The coordinates are
    // signed, the rest unsigned.
    if (const auto n = readNumbers(message, "uuiiu"))
        handlers_.chord(std::uint32_t((*n)[0]), std::uint32_t((*n)[1]), int((*n)[2]), int((*n)[3]),
                        WindowId((*n)[4]));
    else unreadable("a chord");
}

void GnomeShellClient::onKey(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    if (const auto n = readNumbers(message, "uu"))
        handlers_.key(std::uint32_t((*n)[0]), std::uint32_t((*n)[1]));
    else unreadable("a key");
}

void GnomeShellClient::onModifiers(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    if (const auto n = readNumbers(message, "u")) handlers_.modifiers(std::uint32_t((*n)[0]));
    else unreadable("the modifiers");
}

void GnomeShellClient::onPointer(const QDBusMessage& message) {
    if (!fromShell(message)) return;
    if (const auto n = readNumbers(message, "ii")) handlers_.pointer(int((*n)[0]), int((*n)[1]));
    else unreadable("the pointer");
}

void GnomeShellClient::onModalEnded(const QDBusMessage& message) {
    // Carries nothing to decode, so only the sender is checked.
    if (fromShell(message)) handlers_.modalEnded();
}

}  // namespace winhop::linux_host
