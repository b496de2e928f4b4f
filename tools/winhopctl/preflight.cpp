/*
 * Finds out, before anything is sent, whether a command has a receiver. For "call" the fetched
 * bindings answer two questions at once, whether winhop runs and whether the key string is bound;
 * the other commands only need the bus to say who holds the name.
 */
#include "tools/winhopctl/preflight.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <variant>

#include "tools/winhopctl/lister.h"

namespace winhop::ctl {
namespace list = linux_host::binding_list;

std::optional<QString> reasonNotToSend(QDBusConnection connection, const Command& command) {
    // No reason is given here because sendCommand repeats both tests and words the failure itself.
    if (!connection.isConnected() || !connection.interface()) return std::nullopt;
    const QString notSent = QStringLiteral("; nothing was sent");
    if (command.type == QLatin1String("call")) {
        const auto bindings = fetchBindings(connection);
        if (const auto* why = std::get_if<QString>(&bindings)) return *why + notSent;
        // The comparison is exact, and relies on parseArguments having put the letters in upper
        // case.
        for (const list::Row& row : std::get<list::Rows>(bindings))
            if (row.keys == command.str) return std::nullopt;
        return QStringLiteral("nothing is bound to \"") + command.str +
               QStringLiteral("\" (winhopctl list shows the bindings)");
    }
    const QDBusReply<bool> running =
        connection.interface()->isServiceRegistered(QLatin1String(list::kServiceName));
    // An invalid reply means the question failed, which is not the same as a valid "no"; value()
    // is read only after this.
    if (!running.isValid())
        return QStringLiteral("the session bus did not say whether winhop runs: ") +
               running.error().message() + notSent;
    if (!running.value())
        return QStringLiteral("winhop is not running on this session bus (nobody owns ") +
               QLatin1String(list::kServiceName) + QLatin1Char(')') + notSent;
    return std::nullopt;
}

}  // namespace winhop::ctl
