// D-Bus message bodies into the companion's message conversion. The input
// builds a signal as Qt hands it over: a sender, a signature, and arguments of
// any kind: texts, numbers, byte arrays, lists, and user-info maps whose
// values may be texts, wrapped (and doubly wrapped) variants, numbers, lists
// or maps. Checked: only the owner's Notify of the two known shapes is taken,
// and what it yields holds exactly the text entries of its user info.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDBusVariant>
#include <QStringList>
#include <cstdlib>

#include "platform/linux/shell/companion_signal.h"

namespace {

using winhop::linux_host::companion::ReceivedSignal;

QString text(FuzzedDataProvider& bytes) {
    return QString::fromUtf8(QByteArray::fromStdString(bytes.ConsumeRandomLengthString(16)));
}

QVariant value(FuzzedDataProvider& bytes, int depth);

QVariantMap map(FuzzedDataProvider& bytes, int depth) {
    QVariantMap out;
    for (int n = bytes.ConsumeIntegralInRange(0, 5); n > 0; --n) {
        // Mostly the two keys the program reads.
        const int which = bytes.ConsumeIntegralInRange(0, 3);
        const QString key = which == 0 ? QStringLiteral("type") : which == 1 ? QStringLiteral("str") : text(bytes);
        out.insert(key, value(bytes, depth + 1));
    }
    return out;
}

QVariant value(FuzzedDataProvider& bytes, int depth) {
    switch (depth > 3 ? 0 : bytes.ConsumeIntegralInRange(0, 8)) {
        case 0: return text(bytes);
        case 1: return QVariant::fromValue(QDBusVariant(text(bytes)));
        case 2: return QVariant::fromValue(QDBusVariant(value(bytes, depth + 1)));
        case 3: return bytes.ConsumeIntegral<int>();
        case 4: return QByteArray::fromStdString(bytes.ConsumeRandomLengthString(8));
        case 5: return QStringList{text(bytes), text(bytes)};
        case 6: return map(bytes, depth);
        case 7: return QVariant();
        default: return bytes.ConsumeBool();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace winhop::linux_host::companion;
    FuzzedDataProvider bytes(data, size);
    const QString owner = bytes.ConsumeBool() ? QStringLiteral(":1.7") : QString();
    ReceivedSignal signal;
    signal.sender = bytes.ConsumeBool() ? QStringLiteral(":1.7") : text(bytes);
    const int shape = bytes.ConsumeIntegralInRange(0, 2);
    signal.signature = shape == 0 ? QLatin1String(kSignature)
                       : shape == 1 ? QLatin1String(kTextsOnlySignature)
                                    : text(bytes);
    const int count = bytes.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        // The user info, third, is mostly a map.
        if (i == 2 && bytes.ConsumeIntegralInRange(0, 3) != 0)
            signal.arguments << map(bytes, 0);
        else
            signal.arguments << value(bytes, 0);
    }

    const auto notification = notificationFromSignal(signal, owner);
    if (!notification) return 0;
    if (owner.isEmpty() || signal.sender != owner || signal.arguments.size() != 3) std::abort();
    if (notification->name != signal.arguments[0].toString().toStdU16String()) std::abort();
    if (!notification->userInfo) std::abort();
    const QVariantMap info = signal.arguments[2].toMap();
    std::size_t texts = 0;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        QVariant v = it.value();
        while (v.metaType() == QMetaType::fromType<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
        const auto found = notification->userInfo->find(it.key().toStdU16String());
        if (v.metaType() == QMetaType::fromType<QString>()) {
            ++texts;
            if (found == notification->userInfo->end() ||
                found->second != v.toString().toStdU16String())
                std::abort();
        } else if (found != notification->userInfo->end()) {
            std::abort();  // a value of another kind must read as missing
        }
    }
    if (texts != notification->userInfo->size()) std::abort();
    return 0;
}
