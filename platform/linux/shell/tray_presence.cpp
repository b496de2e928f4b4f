/*
 * Keeps track of whether either kind of tray is there and emits changed when the combined answer
 * flips. The XEmbed half comes from the selection given to follow; the other half comes from
 * asking the watcher on the session bus whether a host is registered. The constructor asks once
 * and waits, and later questions are asynchronous, numbered so that only the newest answer counts.
 */
#include "platform/linux/shell/tray_presence.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace winhop::linux_host {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage hostQuestion() {
    QDBusMessage ask = QDBusMessage::createMethodCall(kWatcher, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    return ask;
}

bool hostRegistered(const QDBusMessage& answer) {
    // An error, which is also how a timeout arrives, counts as no host.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return false;
    // Properties.Get wraps its value in a D-Bus variant, which has to be opened before the bool
    // can be read.
    return qvariant_cast<QDBusVariant>(answer.arguments().first()).variant().toBool();
}

}  // namespace

TrayPresence::TrayPresence(QDBusConnection bus) : bus_(bus), watcher_(bus, kWatcher) {
    connect(&watcher_, &BusNameWatch::appeared, this, &TrayPresence::askForHost);
    connect(&watcher_, &BusNameWatch::vanished, this, [this] {
        // Moving the number on makes an answer still under way stale; otherwise it could bring
        // back a host whose watcher has gone.
        ++hostQuestion_;
        setStatusNotifierHost(false);
    });
    if (!bus_.isConnected()) return;
    // A watcher may come before its host (a panel starting): the host then
    // says so.
    bus_.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(askForHost()));
    bus_.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostUnregistered"), this,
                 SLOT(askForHost()));
    // At start-up the answer is awaited once: the first alert may need it.
    if (watcher_.present()) statusNotifierHost_ = hostRegistered(bus_.call(hostQuestion(), QDBus::Block, 2000));
}

void TrayPresence::follow(XEmbedTraySelection& selection) {
    selection_ = &selection;
    // Later changes read the selection afresh; the call below takes in the state it has already.
    selection.onChange([this] { setXEmbed(selection_->owned()); });
    setXEmbed(selection.owned());
}

void TrayPresence::askForHost() {
    const unsigned question = ++hostQuestion_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(hostQuestion()), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // If question 1 is still open when question 2 goes out, answer 1 no longer matches the
        // counter and is dropped, whichever comes first.
        if (question == hostQuestion_) setStatusNotifierHost(hostRegistered(w->reply()));
    });
}

void TrayPresence::setXEmbed(bool owned) {
    const bool was = present();
    xembed_ = owned;
    // With a StatusNotifierItem host already there, gaining an XEmbed tray leaves present() true,
    // and nothing is emitted.
    if (present() != was) emit changed(present());
}

void TrayPresence::setStatusNotifierHost(bool registered) {
    const bool was = present();
    statusNotifierHost_ = registered;
    if (present() != was) emit changed(present());
}

}  // namespace winhop::linux_host
