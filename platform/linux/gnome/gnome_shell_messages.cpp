/*
 * Turns D-Bus messages of the extension into plain C++ values. Each public reader first has
 * shaped() compare the whole signature, and only then takes the arguments apart, which is why they
 * can be indexed without further checks. Arrays and structures are read in sequence from a
 * QDBusArgument, so the reading order has to follow the signature.
 */
#include "platform/linux/gnome/gnome_shell_messages.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QString>

namespace winhop::linux_host {
namespace {

constexpr const char* kWindowSignature = "(uiiiiussb)";

GnomeWindow readWindow(const QDBusArgument& argument) {
    GnomeWindow w;
    uint id = 0, pid = 0;
    int x = 0, y = 0, width = 0, height = 0;
    QString wmClass, title;
    bool shown = false;
    argument.beginStructure();
    // The order mirrors `kWindowSignature`: id, four signed frame numbers, pid, two strings, then
    // the flag. Changing one means changing the other, and the signature inside readStartReply.
    argument >> id >> x >> y >> width >> height >> pid >> wmClass >> title >> shown;
    argument.endStructure();
    w.id = id;
    w.frame = Box{x, y, width, height};
    w.pid = pid;
    w.wmClass = wmClass.toStdString();
    w.title = title.toStdString();
    w.shown = shown;
    return w;
}

std::vector<WindowId> readIds(const QVariant& value) {
    std::vector<WindowId> ids;
    // Qt hands over an array from the bus as an undecoded QDBusArgument; a value that is already a
    // list takes the other branch. An empty array gives an empty result.
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            uint id = 0;
            argument >> id;
            ids.push_back(id);
        }
        argument.endArray();
    } else {
        for (const QVariant& v : value.toList()) ids.push_back(v.toUInt());
    }
    return ids;
}

bool shaped(const QDBusMessage& message, const char* signature) {
    // Errors are ruled out by type, since an error may carry arguments of its own.
    return message.type() != QDBusMessage::ErrorMessage &&
           message.signature() == QLatin1String(signature);
}

}  // namespace

std::optional<GnomeStartReply> readStartReply(const QDBusMessage& reply) {
    if (!shaped(reply, "ua(uiiiiussb)auu")) return std::nullopt;
    const QList<QVariant> args = reply.arguments();
    GnomeStartReply out;
    out.version = args[0].toUInt();
    const QDBusArgument windows = args[1].value<QDBusArgument>();
    // Each readWindow call consumes one structure and so moves the loop on.
    windows.beginArray();
    while (!windows.atEnd()) out.windows.push_back(readWindow(windows));
    windows.endArray();
    out.stacking = readIds(args[2]);
    out.focus = args[3].toUInt();
    return out;
}

std::optional<GnomeWindow> readWindowSignal(const QDBusMessage& message) {
    if (!shaped(message, kWindowSignature)) return std::nullopt;
    return readWindow(message.arguments()[0].value<QDBusArgument>());
}

std::optional<std::vector<WindowId>> readStackingSignal(const QDBusMessage& message) {
    if (!shaped(message, "au")) return std::nullopt;
    return readIds(message.arguments()[0]);
}

std::optional<std::vector<bool>> readGrantedReply(const QDBusMessage& reply) {
    if (!shaped(reply, "ab")) return std::nullopt;
    std::vector<bool> granted;
    const QVariant value = reply.arguments()[0];
    // Same two forms as in readIds, here with booleans, kept in the order received.
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            bool given = false;
            argument >> given;
            granted.push_back(given);
        }
        argument.endArray();
    } else {
        for (const QVariant& v : value.toList()) granted.push_back(v.toBool());
    }
    return granted;
}

std::optional<std::vector<std::int64_t>> readNumbers(const QDBusMessage& message,
                                                     const char* signature) {
    if (!shaped(message, signature)) return std::nullopt;
    std::vector<std::int64_t> numbers;
    const QList<QVariant> args = message.arguments();
    // With only u and i, one letter stands for one argument, so signature[i] describes args[i].
    // Reading by sign into 64 bits keeps both ranges: an unsigned 4294967295 stays that number and
    // a signed -1 stays -1.
    for (qsizetype i = 0; i < args.size(); ++i)
        numbers.push_back(signature[i] == 'u' ? std::int64_t(args[i].toUInt())
                                              : std::int64_t(args[i].toInt()));
    return numbers;
}

}  // namespace winhop::linux_host
