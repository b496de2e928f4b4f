// Companion signals over a real D-Bus connection: the input builds a Notify
// signal with a user info of any shape (a{sv} with values of any kind, a{ss},
// maps keyed by numbers, maps of maps, a text, a list), Qt marshals it, sends
// it through a private peer-to-peer connection, demarshals it on the other
// side as it does every message off the bus, and the conversion takes it from
// there. Checked: a signal of the two known shapes from the owner yields
// exactly its text entries, and any other shape yields nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/linux/shell/companion_signal.h"

namespace {

namespace companion = winhop::linux_host::companion;
// Passed to the conversion both as the signal's sender and as the owner, because a peer-to-peer
// connection has no bus daemon to hand out unique names.
const QString kOwner = QStringLiteral(":1.7");

// Keeps the newest signal only. QDBusConnection::connect finds the slot by its text signature, so
// the class needs Q_OBJECT and the moc file included at the end.
class Receiver : public QObject {
    Q_OBJECT
public:
    // Emptied before each send; a value here means that the signal of the current input has
    // arrived.
    std::optional<QDBusMessage> last;
public slots:
    void onNotify(const QDBusMessage& message) { last = message; }
};

// Both ends of the connection live in this one process. It is made once and reused, so an input
// must leave nothing behind that the next one could mistake for its own.
struct Wire {
    QDBusServer server{QStringLiteral("unix:tmpdir=/tmp")};
    // Optional because the server's end exists only once newConnection has fired, and
    // QDBusConnection has no default constructor.
    std::optional<QDBusConnection> peer;
    std::optional<QDBusConnection> client;
    Receiver receiver;
};

// Null until the first input calls setUp(); never deleted after that.
Wire* wire = nullptr;

// A D-Bus string holds no NUL; everything else goes.
QString text(FuzzedDataProvider& bytes) {
    QByteArray utf8 = QByteArray::fromStdString(bytes.ConsumeRandomLengthString(12));
    utf8.replace('\0', "");
    // Malformed UTF-8 turns into U+FFFD here, so the text compared later is the decoded one and
    // not the raw bytes.
    return QString::fromUtf8(utf8);
}

// A value for an a{sv} entry; `texts` learns whether it is, unwrapped, a text.
QVariant anyValue(FuzzedDataProvider& bytes, int depth, std::optional<QString>& asText) {
    // Cleared first, so that the kinds below that are no text need not touch it.
    asText.reset();
    // Depths 0 to 2 draw a kind and depth 3 always gives a text, which ends the recursion even
    // when the input has run out.
    switch (depth > 2 ? 0 : bytes.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            const QString t = text(bytes);
            asText = t;
            return t;
        }
        case 1: {  // a variant inside the variant
            // Being a text passes outward through any number of wrappers: a variant in a variant
            // around "a" still reports "a", while one around a number reports nothing.
            std::optional<QString> inner;
            const QVariant v = anyValue(bytes, depth + 1, inner);
            asText = inner;
            return QVariant::fromValue(QDBusVariant(v));
        }
        case 2: return bytes.ConsumeIntegral<int>();
        case 3: return bytes.ConsumeFloatingPoint<double>();
        case 4: return QByteArray::fromStdString(bytes.ConsumeRandomLengthString(8));
        case 5: return QStringList{text(bytes), text(bytes)};
        case 6: {
            QVariantMap map;
            // A text inside a nested map is no entry of the user info itself, so it is dropped and
            // asText stays empty.
            std::optional<QString> ignored;
            map.insert(text(bytes), anyValue(bytes, depth + 1, ignored));
            return map;
        }
        default: return bytes.ConsumeBool();
    }
}

QString key(FuzzedDataProvider& bytes) {
    // The two fixed keys take half of the range, so one map often draws the same key twice;
    // userInfo() has to let the last value win.
    const int which = bytes.ConsumeIntegralInRange(0, 3);
    return which == 0 ? QStringLiteral("type") : which == 1 ? QStringLiteral("str") : text(bytes);
}

// The user info argument and the text entries the conversion must give.
QVariant userInfo(FuzzedDataProvider& bytes, std::optional<std::map<QString, QString>>& expected) {
    const int entries = bytes.ConsumeIntegralInRange(0, 4);
    std::map<QString, QString> texts;
    // Only the first two cases set `expected`. The others leave it empty, which tells the caller
    // that the signal must be refused. A map without entries is still a known shape: `expected`
    // then holds an empty map.
    switch (bytes.ConsumeIntegralInRange(0, 4)) {
        case 0: {  // a{sv}
            QVariantMap map;
            for (int i = 0; i < entries; ++i) {
                const QString k = key(bytes);
                std::optional<QString> asText;
                map.insert(k, anyValue(bytes, 0, asText));
                // Mirrors QVariantMap::insert, which replaces the value of a repeated key: after
                // "type" = "a" and then "type" = 5 the map holds only the number, so the text
                // noted earlier has to go.
                if (asText) texts[k] = *asText; else texts.erase(k);
            }
            expected = texts;
            return map;
        }
        case 1: {  // a{ss}
            // Built by hand, because Qt would marshal a QVariantMap as a{sv}. beginMap names both
            // types up front, so the signature is a{ss} even with no entries.
            QDBusArgument argument;
            argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
            // Collected before marshalling, so that a repeated key goes out once with its last
            // text; written straight to the argument, both entries would be sent.
            std::map<QString, QString> sent;
            for (int i = 0; i < entries; ++i) sent[key(bytes)] = text(bytes);
            for (const auto& [k, v] : sent) {
                argument.beginMapEntry();
                argument << k << v;
                argument.endMapEntry();
            }
            argument.endMap();
            expected = sent;
            return QVariant::fromValue(argument);
        }
        case 2: {  // a{is}
            QDBusArgument argument;
            argument.beginMap(QMetaType::fromType<int>(), QMetaType::fromType<QString>());
            for (int i = 0; i < entries; ++i) {
                argument.beginMapEntry();
                argument << i << text(bytes);
                argument.endMapEntry();
            }
            argument.endMap();
            return QVariant::fromValue(argument);
        }
        case 3: return QStringList{text(bytes)};
        default: return text(bytes);
    }
}

// Equal sizes and every wanted entry found leave no room for an extra one, so one pass over `want`
// is enough.
bool sameTexts(const std::map<std::u16string, std::u16string>& got,
               const std::map<QString, QString>& want) {
    if (got.size() != want.size()) return false;
    for (const auto& [k, v] : want) {
        auto it = got.find(k.toStdU16String());
        if (it == got.end() || it->second != v.toStdU16String()) return false;
    }
    return true;
}

void setUp() {
    // QCoreApplication keeps references to argc and argv for as long as it lives, hence the
    // statics.
    static int argc = 1;
    static char name[] = "companion_wire_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Set before the handler is connected, since the handler writes through it.
    wire = new Wire;
    QObject::connect(&wire->server, &QDBusServer::newConnection, [](const QDBusConnection& c) {
        wire->peer = c;
        wire->peer->connect(QString(), QLatin1String(companion::kPath),
                            QLatin1String(companion::kInterface), QLatin1String(companion::kMember),
                            &wire->receiver, SLOT(onNotify(QDBusMessage)));
    });
    wire->client = QDBusConnection::connectToPeer(wire->server.address(), QStringLiteral("fuzz"));
    // The server's end appears only while events are processed, so the loop pumps them and gives
    // up after five seconds.
    const QDeadlineTimer deadline(5000);
    while (!wire->peer && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!wire->peer || !wire->client->isConnected()) {
        std::fprintf(stderr, "companion_wire_fuzz: no peer-to-peer connection\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!wire) setUp();
    FuzzedDataProvider bytes(data, size);
    QDBusMessage message = QDBusMessage::createSignal(QLatin1String(companion::kPath),
                                                      QLatin1String(companion::kInterface),
                                                      QLatin1String(companion::kMember));
    const QString name = bytes.ConsumeBool() ? QStringLiteral("glidera to winhop") : text(bytes);
    std::optional<std::map<QString, QString>> expected;
    // One draw in eight sends the name alone. `expected` then stays empty, so the conversion must
    // refuse the signal.
    if (bytes.ConsumeIntegralInRange(0, 7) == 0)
        message << name;  // a signal of another shape
    else
        message << name << QStringLiteral("com.glidera.Glidera") << userInfo(bytes, expected);

    // Without this the loop below would end at once on the signal of the previous input.
    wire->receiver.last.reset();
    if (!wire->client->send(message)) return 0;  // Qt would not marshal it
    const QDeadlineTimer deadline(5000);
    while (!wire->receiver.last && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // send() accepted the message, so its absence after five seconds counts as a failure and not
    // as an input to skip.
    if (!wire->receiver.last) {
        std::fprintf(stderr, "companion_wire_fuzz: the signal never arrived\n");
        std::abort();
    }
    const QDBusMessage& got = *wire->receiver.last;
    // Signature and arguments come from the demarshalled copy, where a map may be a QDBusArgument
    // still to be read, and not from the message built above.
    const auto notification =
        companion::notificationFromSignal({kOwner, got.signature(), got.arguments()}, kOwner);
    // Catches both directions: a known shape refused and an unknown one taken.
    if (expected.has_value() != notification.has_value()) {
        std::fprintf(stderr, "companion_wire_fuzz: signature %s %s\n", qPrintable(got.signature()),
                     notification ? "taken" : "refused");
        std::abort();
    }
    // Past the check above, a notification implies that `expected` is set, so dereferencing it
    // here is sound.
    if (notification && (!notification->userInfo || !sameTexts(*notification->userInfo, *expected) ||
                         notification->name != name.toStdU16String())) {
        std::fprintf(stderr, "companion_wire_fuzz: signature %s: %zu text entries, %zu expected\n",
                     qPrintable(got.signature()),
                     notification->userInfo ? notification->userInfo->size() : 0, expected->size());
        for (const auto& [k, v] : *expected)
            std::fprintf(stderr, "  sent %s=%s\n", qPrintable(k), qPrintable(v));
        if (notification->userInfo)
            for (const auto& [k, v] : *notification->userInfo)
                std::fprintf(stderr, "  got %s=%s\n", qPrintable(QString::fromStdU16String(k)),
                             qPrintable(QString::fromStdU16String(v)));
        std::abort();
    }
    return 0;
}

#include "companion_wire_fuzz.moc"
