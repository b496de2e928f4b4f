#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

#include "tools/winhopctl/arguments.h"

namespace winhop::ctl {

// Sends a command as the companion does: takes the companion's bus name
// (never queueing for it), sends the Notify signal, and lets the name go
// once the bus has the signal. The reason, in one line, when it could not.
std::optional<QString> sendCommand(QDBusConnection connection, const Command& command);

}  // namespace winhop::ctl
