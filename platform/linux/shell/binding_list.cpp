/*
 * Writes and reads a binding as a D-Bus structure of three strings, and registers the row and list
 * types with Qt.
 */
#include "platform/linux/shell/binding_list.h"

#include <QDBusMetaType>

namespace winhop::linux_host::binding_list {

void registerTypes() {
    qDBusRegisterMetaType<Row>();
    qDBusRegisterMetaType<Rows>();
}

}  // namespace winhop::linux_host::binding_list

// The reader below must keep this field order: swapped strings would still unpack without an
// error.
QDBusArgument& operator<<(QDBusArgument& out, const winhop::linux_host::binding_list::Row& row) {
    out.beginStructure();
    out << row.keys << row.title << row.application;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, winhop::linux_host::binding_list::Row& row) {
    in.beginStructure();
    in >> row.keys >> row.title >> row.application;
    in.endStructure();
    return in;
}
