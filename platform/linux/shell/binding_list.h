#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

namespace winhop::linux_host::binding_list {

// winhop's own bus name and the one method behind it: the bindings as they
// are now, for winhopctl list. Reading only; it changes nothing.
inline constexpr const char* kServiceName = "com.glidera.Winhop";
inline constexpr const char* kPath = "/com/glidera/Winhop";
inline constexpr const char* kInterface = "com.glidera.Winhop";
inline constexpr const char* kMethod = "ListBindings";

// One binding, as (sss) on the bus.
struct Row {
    QString keys;
    QString title;
    QString application;
    bool operator==(const Row&) const = default;
};
using Rows = QList<Row>;

// Makes Row and Rows known to Qt's D-Bus. Once, before the process opens its
// first bus connection: the connection's own thread looks types up, and a
// registration made while it runs may be missed.
void registerTypes();

}  // namespace winhop::linux_host::binding_list

Q_DECLARE_METATYPE(winhop::linux_host::binding_list::Row)
Q_DECLARE_METATYPE(winhop::linux_host::binding_list::Rows)

QDBusArgument& operator<<(QDBusArgument& out, const winhop::linux_host::binding_list::Row& row);
const QDBusArgument& operator>>(const QDBusArgument& in, winhop::linux_host::binding_list::Row& row);
