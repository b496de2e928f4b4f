#include "platform/linux/shell/companion_signal.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QMetaType>

namespace winhop::linux_host::companion {
namespace {

// A dictionary argument arrives still marshalled when it came off the wire,
// or as a plain map when the message was made in this process.
std::optional<QVariantMap> userInfoMap(const QVariant& argument) {
    if (argument.metaType() == QMetaType::fromType<QVariantMap>()) return argument.toMap();
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    const auto marshalled = argument.value<QDBusArgument>();
    QVariantMap map;
    if (marshalled.currentSignature() == QLatin1String("a{sv}")) {
        marshalled >> map;
    } else if (marshalled.currentSignature() == QLatin1String("a{ss}")) {
        QMap<QString, QString> texts;
        marshalled >> texts;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) map.insert(it.key(), it.value());
    } else {
        return std::nullopt;
    }
    return map;
}

// A variant inside a variant, or one made locally, may still be wrapped.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool isString(const QVariant& value) { return value.metaType() == QMetaType::fromType<QString>(); }

}  // namespace

std::optional<Notification> notificationFromSignal(const ReceivedSignal& signal,
                                                   const QString& owner) {
    if (owner.isEmpty() || signal.sender != owner) return std::nullopt;
    if ((signal.signature != QLatin1String(kSignature) &&
         signal.signature != QLatin1String(kTextsOnlySignature)) ||
        signal.arguments.size() != 3)
        return std::nullopt;
    const QVariant& name = signal.arguments[0];
    const QVariant& object = signal.arguments[1];
    if (!isString(name) || !isString(object)) return std::nullopt;
    const auto info = userInfoMap(signal.arguments[2]);
    if (!info) return std::nullopt;

    Notification notification;
    notification.name = name.toString().toStdU16String();
    notification.object = object.toString().toStdU16String();
    std::map<std::u16string, std::u16string> texts;
    for (auto it = info->cbegin(); it != info->cend(); ++it) {
        // A kept value of another kind would reach the logic as a text it
        // never sent; dropping it makes it read as missing.
        const QVariant value = unwrapped(it.value());
        if (isString(value)) texts[it.key().toStdU16String()] = value.toString().toStdU16String();
    }
    notification.userInfo = std::move(texts);
    return notification;
}

QDBusMessage makeNotifySignal(const QString& name, const QString& object,
                              const QVariantMap& userInfo) {
    QDBusMessage message = QDBusMessage::createSignal(QLatin1String(kPath),
                                                      QLatin1String(kInterface),
                                                      QLatin1String(kMember));
    message << name << object << userInfo;
    return message;
}

}  // namespace winhop::linux_host::companion
