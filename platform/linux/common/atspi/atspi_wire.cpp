/*
 * Turns D-Bus messages into plain values and builds the requests sent to accessible objects.
 * Readers of replies go through single(), which checks message type, signature and argument count;
 * compound values then pass marshalled() before they are unpacked. Property readers add
 * property(), which opens the variant, and check the type inside themselves. A mismatch gives
 * nullopt, so callers can tell a bad answer from an empty list. Requests are built on
 * methodCall(), and getMatches() also encodes its rule as bit sets.
 */
#include "platform/linux/common/atspi/atspi_wire.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QStringList>

#include "platform/linux/common/atspi/atspi_names.h"

namespace winhop::linux_host::atspi {
namespace {

// The one argument of a reply (or signal) whose signature is exactly
// `signature`.
std::optional<QVariant> single(const QDBusMessage& reply, const char* signature) {
    // Error messages often carry a single string as well; without this check readString() would
    // return the error text as the value.
    if (reply.type() != QDBusMessage::ReplyMessage && reply.type() != QDBusMessage::SignalMessage)
        return std::nullopt;
    if (reply.signature() != QLatin1String(signature)) return std::nullopt;
    if (reply.arguments().size() != 1) return std::nullopt;
    return reply.arguments().front();
}

// A compound value as QtDBus hands it over: still marshalled.
std::optional<QDBusArgument> marshalled(const QVariant& value) {
    // A value QtDBus has already turned into a plain type is not a QDBusArgument and has no
    // structure to step through.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    return value.value<QDBusArgument>();
}

// The caller must have checked that a (so) comes next. Reading moves the argument on to the
// element after it, which is what lets readObjectsFrom() loop.
ObjectRef readObjectFrom(const QDBusArgument& argument) {
    QString bus;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> bus >> path;
    argument.endStructure();
    return {bus.toStdString(), path.path().toStdString()};
}

std::vector<ObjectRef> readObjectsFrom(const QDBusArgument& argument) {
    std::vector<ObjectRef> objects;
    argument.beginArray();
    while (!argument.atEnd()) objects.push_back(readObjectFrom(argument));
    argument.endArray();
    return objects;
}

// The value inside a Properties.Get answer.
std::optional<QVariant> property(const QDBusMessage& reply) {
    // The signature "v" says nothing about what the variant holds, so each caller has to check the
    // type of the result.
    const auto value = single(reply, "v");
    if (!value || value->metaType() != QMetaType::fromType<QDBusVariant>()) return std::nullopt;
    return value->value<QDBusVariant>().variant();
}

}  // namespace

// Collection's match rule, (aiia{ss}iaiiasib): states and roles as bit sets
// of 32-bit words, each criterion with how it matches. An empty criterion
// must still say "all": atk-bridge matches nothing on an invalid type.
QDBusArgument& operator<<(QDBusArgument& out, const MatchRule& rule) {
    out.beginStructure();
    // The order of these values is the signature, so none can be moved. Roles match by "any"
    // because an object has one role and could not meet several at once.
    out << rule.states << kMatchAll << QMap<QString, QString>() << kMatchAll << rule.roles
        << kMatchAny << QStringList() << kMatchAll << false;
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType() needs both operators to compile; this one leaves the argument untouched.
const QDBusArgument& operator>>(const QDBusArgument& in, MatchRule&) { return in; }

std::string boundedUtf8(const QString& text) {
    // Each UTF-16 unit makes at least one byte, so cutting to 1024 units first loses nothing that
    // would fit, and spares converting a huge text.
    QByteArray bytes = text.left(static_cast<qsizetype>(kMaxNameBytes)).toUtf8();
    if (static_cast<std::size_t>(bytes.size()) <= kMaxNameBytes) return bytes.toStdString();
    // With 400 characters of three bytes each, byte 1024 is the second byte of a character; the
    // loop steps back to 1023 and 341 whole characters remain.
    std::size_t end = kMaxNameBytes;
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(bytes[static_cast<qsizetype>(end)]) & 0xC0) == 0x80)
        --end;
    return std::string(bytes.constData(), end);
}

std::optional<std::vector<ObjectRef>> readObjectList(const QDBusMessage& reply) {
    const auto value = single(reply, "a(so)");
    if (!value) return std::nullopt;
    const auto argument = marshalled(*value);
    if (!argument) return std::nullopt;
    return readObjectsFrom(*argument);
}

std::optional<ObjectRef> readObject(const QDBusMessage& reply) {
    const auto value = single(reply, "(so)");
    if (!value) return std::nullopt;
    const auto argument = marshalled(*value);
    if (!argument) return std::nullopt;
    return readObjectFrom(*argument);
}

std::optional<std::uint64_t> readStates(const QDBusMessage& reply) {
    const auto value = single(reply, "au");
    if (!value) return std::nullopt;
    // The array is accepted both still marshalled and already converted to a list.
    QList<uint> words;
    if (const auto argument = marshalled(*value))
        *argument >> words;
    else if (value->canConvert<QList<uint>>())
        words = value->value<QList<uint>>();
    // Words that are not there leave their states unset, and words past the second are ignored.
    std::uint64_t states = 0;
    if (!words.empty()) states |= words[0];
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. Bit 3 of the second
    // word becomes state 35.
    if (words.size() > 1) states |= static_cast<std::uint64_t>(words[1]) << 32;
    return states;
}

std::optional<std::uint32_t> readUint(const QDBusMessage& reply) {
    const auto value = single(reply, "u");
    if (!value) return std::nullopt;
    return value->toUInt();
}

std::optional<int> readInt(const QDBusMessage& reply) {
    const auto value = single(reply, "i");
    if (!value) return std::nullopt;
    return value->toInt();
}

std::optional<bool> readBool(const QDBusMessage& reply) {
    const auto value = single(reply, "b");
    if (!value) return std::nullopt;
    return value->toBool();
}

std::optional<std::string> readString(const QDBusMessage& reply) {
    const auto value = single(reply, "s");
    if (!value) return std::nullopt;
    return boundedUtf8(value->toString());
}

std::optional<Box> readExtents(const QDBusMessage& reply) {
    const auto value = single(reply, "(iiii)");
    if (!value) return std::nullopt;
    const auto argument = marshalled(*value);
    if (!argument) return std::nullopt;
    Box box;
    // The signature check has already promised four integers, so the reads below need no checks of
    // their own.
    argument->beginStructure();
    *argument >> box.x >> box.y >> box.width >> box.height;
    argument->endStructure();
    return box;
}

std::optional<std::vector<ObjectRef>> readRelation(const QDBusMessage& reply,
                                                   std::uint32_t relation) {
    const auto value = single(reply, "a(ua(so))");
    if (!value) return std::nullopt;
    const auto argument = marshalled(*value);
    if (!argument) return std::nullopt;
    // Stays empty when the set has no such relation; nullopt is kept for a reply of the wrong
    // shape.
    std::vector<ObjectRef> targets;
    argument->beginArray();
    while (!argument->atEnd()) {
        uint type = 0;
        argument->beginStructure();
        *argument >> type;
        std::vector<ObjectRef> objects = readObjectsFrom(*argument);
        argument->endStructure();
        // Several entries of the wanted type are joined in the order they arrive.
        if (type == relation) targets.insert(targets.end(), objects.begin(), objects.end());
    }
    argument->endArray();
    return targets;
}

std::optional<std::string> readStringProperty(const QDBusMessage& reply) {
    const auto value = property(reply);
    // The exact type is required, since QVariant would otherwise convert a number to a string.
    if (!value || value->metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    return boundedUtf8(value->toString());
}

std::optional<int> readIntProperty(const QDBusMessage& reply) {
    const auto value = property(reply);
    if (!value || value->metaType() != QMetaType::fromType<int>()) return std::nullopt;
    return value->toInt();
}

std::optional<bool> readBoolProperty(const QDBusMessage& reply) {
    const auto value = property(reply);
    // AtspiBus::enable() relies on nullopt being distinct from false: it turns accessibility on
    // only after a real false.
    if (!value || value->metaType() != QMetaType::fromType<bool>()) return std::nullopt;
    return value->toBool();
}

std::optional<ObjectRef> readObjectProperty(const QDBusMessage& reply) {
    const auto value = property(reply);
    if (!value) return std::nullopt;
    const auto argument = marshalled(*value);
    // Nothing has checked the contents of the variant yet, so the signature is compared before the
    // structure is read.
    if (!argument || argument->currentSignature() != QLatin1String("(so)")) return std::nullopt;
    return readObjectFrom(*argument);
}

std::optional<Event> readEvent(const QDBusMessage& signal) {
    if (signal.type() != QDBusMessage::SignalMessage) return std::nullopt;
    // "siiva{sv}" since at-spi2 2.x, "siiv(so)" before: the first four are
    // the same.
    if (!signal.signature().startsWith(QLatin1String("siiv"))) return std::nullopt;
    const QList<QVariant> arguments = signal.arguments();
    if (arguments.size() < 4) return std::nullopt;
    Event event;
    event.kind = boundedUtf8(arguments[0].toString());
    event.detail1 = arguments[1].toInt();
    event.detail2 = arguments[2].toInt();
    // A value that is neither a string nor an object leaves text and object empty; the event is
    // still returned with its kind and numbers.
    if (arguments[3].metaType() == QMetaType::fromType<QDBusVariant>()) {
        const QVariant any = arguments[3].value<QDBusVariant>().variant();
        if (any.metaType() == QMetaType::fromType<QString>()) {
            event.text = boundedUtf8(any.toString());
        } else if (const auto argument = marshalled(any);
                   argument && argument->currentSignature() == QLatin1String("(so)")) {
            event.object = readObjectFrom(*argument);
        }
    }
    return event;
}

QDBusMessage methodCall(const ObjectRef& object, const char* interface, const char* method) {
    return QDBusMessage::createMethodCall(QString::fromStdString(object.bus),
                                          QString::fromStdString(object.path),
                                          QLatin1String(interface), QLatin1String(method));
}

// The answer arrives as a variant, to be read with one of the read...Property() functions.
QDBusMessage propertyGet(const ObjectRef& object, const char* interface, const char* property) {
    QDBusMessage call = methodCall(object, kProperties, "Get");
    call << QString::fromLatin1(interface) << QString::fromLatin1(property);
    return call;
}

QDBusMessage getMatches(const ObjectRef& object, std::uint32_t role,
                        const std::vector<std::uint32_t>& states, int count) {
    // QtDBus can only marshal a custom type once it is registered; the static does this on the
    // first call, before the rule is put into a message.
    static const QMetaType registered = qDBusRegisterMetaType<MatchRule>();
    (void)registered;
    MatchRule rule;
    for (std::uint32_t state : states)
        if (state < 64) rule.states[static_cast<qsizetype>(state / 32)] |= static_cast<int>(1u << (state % 32));
    // Role 37 sets bit 5 of word 1, so roles[1] becomes 32. The limits 64 and 128 match the two
    // and four words of MatchRule; a number beyond them would index past the list, and is left
    // out. The unsigned 1 keeps bit 31 well defined.
    if (role < 128) rule.roles[static_cast<qsizetype>(role / 32)] |= static_cast<int>(1u << (role % 32));
    QDBusMessage call = methodCall(object, kCollection, "GetMatches");
    // Argument types on the wire follow the C++ types, so changing the type of kSortCanonical or
    // count would change the call's signature.
    call << QVariant::fromValue(rule) << kSortCanonical << count << true;
    return call;
}

}  // namespace winhop::linux_host::atspi
