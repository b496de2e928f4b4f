/*
 * Works out what to call the running desktop from three sources: the window manager name the
 * mirror reads, the owner of GNOME Shell's bus name, and the desktop given at construction. The
 * constructor starts the bus queries, and their answers arrive later through the event loop, so a
 * name asked for early may rest on the other two. facts() gathers the present state, and the
 * static functions turn it into text without touching the object.
 */
#include "platform/linux/x11/desktop_identity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace winhop::linux_host {
namespace {

const QString kGnomeShell = QStringLiteral("org.gnome.Shell");
constexpr const char* kGnomeShellName = "GNOME Shell";

// "ubuntu:GNOME" names the desktop last.
std::string lastPart(const std::string& desktops) {
    // A value without a colon, such as "XFCE", comes back whole.
    const auto colon = desktops.rfind(':');
    return colon == std::string::npos ? desktops : desktops.substr(colon + 1);
}

}  // namespace

DesktopIdentity::DesktopIdentity(const XDesktopMirror& mirror, QDBusConnection bus,
                                 std::string currentDesktop)
    : mirror_(mirror), currentDesktop_(lastPart(currentDesktop)) {
    // Without a bus there is no watcher and gnomeShell_ stays false, so only the other two sources
    // count.
    if (!bus.isConnected()) return;
    watcher_ = std::make_unique<QDBusServiceWatcher>(kGnomeShell, bus,
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                     [this](const QString&, const QString&, const QString& owner) {
                         // An empty new owner means the name was given up.
                         gnomeShell_ = !owner.isEmpty();
                     });
    // Asked once without waiting; the watcher tells every change after.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << kGnomeShell;
    // The watcher is the parent, so a call still pending when this object goes is deleted with it
    // and its lambda can't run on a dead `this`.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(ask), watcher_.get());
    QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                     [this](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<bool> reply = *call;
                         // Only a yes is taken over: an error or a no leaves what the watcher has
                         // told.
                         if (reply.isValid() && reply.value()) gnomeShell_ = true;
                         call->deleteLater();
                     });
}

// Defined here because the header only declares QDBusServiceWatcher, which unique_ptr must know in
// full to delete.
DesktopIdentity::~DesktopIdentity() = default;

void DesktopIdentity::windowManagerRead() {
    // An empty name is skipped, so the last one seen survives the gap between two window managers.
    if (!mirror_.windowManagerName().empty()) lastWindowManager_ = mirror_.windowManagerName();
}

DesktopIdentity::Facts DesktopIdentity::facts() const {
    const std::string& now = mirror_.windowManagerName();
    return {now.empty() ? lastWindowManager_ : now, gnomeShell_, currentDesktop_};
}

std::string DesktopIdentity::name() const {
    return nameFrom(facts());
}
std::string DesktopIdentity::holders() const {
    return holdersFrom(facts());
}

std::string DesktopIdentity::nameFrom(const Facts& f) {
    // GNOME Shell names its check window so; plain mutter says "Mutter".
    if (f.gnomeShellOnBus || f.windowManager == kGnomeShellName) return kGnomeShellName;
    if (!f.windowManager.empty()) return f.windowManager;
    return f.currentDesktop;
}

std::string DesktopIdentity::holdersFrom(const Facts& f) {
    if (f.gnomeShellOnBus || f.windowManager == kGnomeShellName)
        return std::string("the desktop is ") + kGnomeShellName;
    if (!f.windowManager.empty()) return "the window manager is " + f.windowManager;
    if (!f.currentDesktop.empty()) return "the desktop is " + f.currentDesktop;
    return {};
}

}  // namespace winhop::linux_host
