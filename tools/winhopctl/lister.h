#pragma once

#include <QDBusConnection>
#include <QString>
#include <variant>

#include "platform/linux/shell/binding_list.h"

namespace winhop::ctl {

// The running winhop's bindings, or why they could not be had, in one line.
// binding_list::registerTypes() must have been called before the connection
// was opened.
std::variant<linux_host::binding_list::Rows, QString> fetchBindings(QDBusConnection connection);

// One binding a line: key string, title, application, separated by tabs
// (tabs and line ends inside a title become blanks).
QString formatBindings(const linux_host::binding_list::Rows& rows);

}  // namespace winhop::ctl
