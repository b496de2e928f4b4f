#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app/notifications.h"

namespace winhop::linux_host::companion {

// The companion's command message travels as one D-Bus signal on the session
// bus: Notify(s name, s object, a{sv} userInfo) on this path and interface.
// A user info of texts only, a{ss}, is taken as well: it is what plain tools
// such as dbus-send can write.
// It counts only when its sender owns the bus name kOwnerName at that moment;
// the object field says who it claims to be, which anybody can write.
inline constexpr char kPath[] = "/com/glidera/Glidera";
inline constexpr char kInterface[] = "com.glidera.Glidera";
inline constexpr char kMember[] = "Notify";
inline constexpr char kSignature[] = "ssa{sv}";
inline constexpr char kTextsOnlySignature[] = "ssa{ss}";
inline constexpr char kOwnerName[] = "com.glidera.Glidera";

// A signal as it came off the bus.
struct ReceivedSignal {
    QString sender;  // the sender's unique connection name, ":1.42"
    QString signature;
    QVariantList arguments;
};

// The notification a Notify signal carries, when `owner` (the unique name of
// the current owner of kOwnerName, empty when nobody owns it) sent it; none
// for any other sender or any other shape of message. Entries of the user
// info whose value is not a string are dropped.
std::optional<Notification> notificationFromSignal(const ReceivedSignal& signal,
                                                   const QString& owner);

// The Notify signal for a notification, as a sender puts it on the bus.
QDBusMessage makeNotifySignal(const QString& name, const QString& object,
                              const QVariantMap& userInfo);

}  // namespace winhop::linux_host::companion
