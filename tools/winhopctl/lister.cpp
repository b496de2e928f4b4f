/*
 * Asks the running winhop for its bindings over D-Bus and lays them out as text. fetchBindings
 * gives either the rows or a one-line reason, and tests the connection, an error reply and the
 * reply's shape, in that order, before it unpacks anything. formatBindings works on rows already
 * fetched and has no failure to report.
 */
#include "tools/winhopctl/lister.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace winhop::ctl {
namespace list = linux_host::binding_list;

std::variant<list::Rows, QString> fetchBindings(QDBusConnection connection) {
    if (!connection.isConnected())
        return QStringLiteral("no D-Bus session bus to ask on (is DBUS_SESSION_BUS_ADDRESS set?)");
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(list::kServiceName), QLatin1String(list::kPath), QLatin1String(list::kInterface),
        QLatin1String(list::kMethod));
    // Blocks for at most ten seconds; a timeout comes back as an error message too and is told
    // below.
    const QDBusMessage reply = connection.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Both errors mean that the name has no owner; another error is passed on in its own
        // words.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return QStringLiteral("winhop is not running on this session bus (nobody owns ") +
                   QLatin1String(list::kServiceName) + QLatin1Char(')');
        return QStringLiteral("winhop did not list its bindings: ") + reply.errorMessage();
    }
    // The shape is checked before the cast, because the cast reports no mismatch and a wrong reply
    // could pass for a winhop without bindings.
    if (reply.signature() != QLatin1String("a(sss)") || reply.arguments().size() != 1)
        return QStringLiteral("winhop answered with ") + reply.signature() + QStringLiteral(", not a(sss)");
    return qdbus_cast<list::Rows>(reply.arguments().first());
}

QString formatBindings(const list::Rows& rows) {
    auto field = [](QString text) {
        // A tab inside a title would add a column and a line end would add a row, which would
        // break scripts that split the output.
        for (QChar& c : text)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
        return text;
    };
    QString out;
    for (const list::Row& row : rows)
        out += field(row.keys) + QLatin1Char('\t') + field(row.title) + QLatin1Char('\t') +
               field(row.application) + QLatin1Char('\n');
    return out;
}

}  // namespace winhop::ctl
