#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>
#include <optional>

#include "platform/linux/shell/binding_list.h"

namespace winhop::linux_host {

// Answers ListBindings on winhop's own bus name, to callers of this desktop's
// user only (the bus tells us the caller's user ID; a session bus may be
// reachable by others). Made once by the composition root, which calls
// binding_list::registerTypes() before it opens any bus connection.
class BindingListService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.glidera.Winhop")
public:
    using Provider = std::function<binding_list::Rows()>;
    BindingListService(QDBusConnection connection, Provider provider, unsigned user);

    // Owns the bus name and offers the method. Why not, in one line, when it
    // cannot (no bus, or another winhop holds the name): the method is then
    // out of reach and everything else works.
    std::optional<QString> start();

public slots:
    binding_list::Rows ListBindings();

private:
    QDBusConnection connection_;
    Provider provider_;
    unsigned user_;
};

}  // namespace winhop::linux_host
