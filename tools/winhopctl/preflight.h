#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

#include "tools/winhopctl/arguments.h"

namespace winhop::ctl {

// The companion's signal has no reply: sent while winhop is not running, or
// for a key string nothing is bound to, it would be lost without a word. So
// before sending, winhopctl asks the bus whether winhop holds its own name
// and, for "call", winhop for its bindings. Why the command is not to be
// sent, in one line, or none. A connection that is not open is for
// sendCommand to tell.
// binding_list::registerTypes() must have been called before the connection
// was opened.
std::optional<QString> reasonNotToSend(QDBusConnection connection, const Command& command);

}  // namespace winhop::ctl
