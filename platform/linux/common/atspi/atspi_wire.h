#pragma once

#include <QDBusArgument>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/common/window_table.h"

// What the tab service sends and reads on the accessibility bus, as plain
// values. Every reader checks the reply's signature before it reads a word
// of it: an application answering garbage gives an empty result, never a
// wrong value or a crash.
namespace winhop::linux_host::atspi {

// An accessible object: the application's bus name and the object's path.
struct ObjectRef {
    std::string bus;
    std::string path;
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// Names are kept at most this long (cut at a character boundary): a page can
// name its tab with megabytes.
inline constexpr std::size_t kMaxNameBytes = 1024;
std::string boundedUtf8(const QString& text);

// Replies (and signals with one argument).
std::optional<std::vector<ObjectRef>> readObjectList(const QDBusMessage& reply);  // a(so)
std::optional<ObjectRef> readObject(const QDBusMessage& reply);                   // (so)
std::optional<std::uint64_t> readStates(const QDBusMessage& reply);               // au
std::optional<std::uint32_t> readUint(const QDBusMessage& reply);                 // u
std::optional<int> readInt(const QDBusMessage& reply);                            // i
std::optional<bool> readBool(const QDBusMessage& reply);                          // b
std::optional<std::string> readString(const QDBusMessage& reply);                 // s
std::optional<Box> readExtents(const QDBusMessage& reply);                        // (iiii)
// The targets of one relation type in a relation set, a(ua(so)).
std::optional<std::vector<ObjectRef>> readRelation(const QDBusMessage& reply,
                                                   std::uint32_t relation);
// Properties.Get answers, v holding s, i or (so).
std::optional<std::string> readStringProperty(const QDBusMessage& reply);
std::optional<int> readIntProperty(const QDBusMessage& reply);
std::optional<bool> readBoolProperty(const QDBusMessage& reply);
std::optional<ObjectRef> readObjectProperty(const QDBusMessage& reply);

// An event signal of org.a11y.atspi.Event.*: its kind ("selected", "add"),
// its two numbers and, where it carries one, a name or an object.
struct Event {
    std::string kind;
    int detail1 = 0;
    int detail2 = 0;
    std::optional<std::string> text;
    std::optional<ObjectRef> object;
};
std::optional<Event> readEvent(const QDBusMessage& signal);

// Requests.
struct MatchRule {
    QList<int> states = QList<int>(2, 0);
    QList<int> roles = QList<int>(4, 0);
};
QDBusArgument& operator<<(QDBusArgument& out, const MatchRule& rule);
const QDBusArgument& operator>>(const QDBusArgument& in, MatchRule& rule);  // never read
QDBusMessage methodCall(const ObjectRef& object, const char* interface, const char* method);
QDBusMessage propertyGet(const ObjectRef& object, const char* interface, const char* property);
// Collection.GetMatches for the objects of one role with all the given
// states, in tree order, at most `count` of them (0: all).
QDBusMessage getMatches(const ObjectRef& object, std::uint32_t role,
                        const std::vector<std::uint32_t>& states, int count);

}  // namespace winhop::linux_host::atspi

Q_DECLARE_METATYPE(winhop::linux_host::atspi::MatchRule)
