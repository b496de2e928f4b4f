/*
 * Answers AT-SPI calls over D-Bus from a tree of objects held in memory. The launcher and registry
 * side hands out the bus address and lists bus names; a caller then reaches a browser at its root
 * path and walks down by the references in each reply. The browser logs each incoming call, looks
 * the path up in its node map and builds the reply from that node. Selecting a tab, by a call or
 * directly, changes the stored states first and then emits an event, so a caller that reacts to
 * the event reads the new states.
 */
#include "tests/linux/atspi/fake_accessibility.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>
#include <algorithm>

#include "platform/linux/common/atspi/atspi_names.h"

namespace winhop::test {
namespace {

using namespace linux_host::atspi;

// Travels as the D-Bus structure (so): a bus name with an object path on it, which is how one
// accessible object points to another.
struct Ref {
    QString bus;
    QDBusObjectPath path;
};
// Travels as (ua(so)): the relation's type, then the objects it leads to.
struct Relation {
    uint type = 0;
    QList<Ref> targets;
};
// Travels as (iiii), in the order x, y, width, height.
struct Extents {
    int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace
}  // namespace winhop::test

// The macro specializes a template of Qt's and has to stand at global scope, so both namespaces
// close above and open again below.
Q_DECLARE_METATYPE(winhop::test::Ref)
Q_DECLARE_METATYPE(winhop::test::Relation)
Q_DECLARE_METATYPE(winhop::test::Extents)

namespace winhop::test {
namespace {

// The order of fields written here is the wire format. Each operator>> must read the same fields
// in the same order, or the types no longer match their D-Bus signature.
QDBusArgument& operator<<(QDBusArgument& out, const Ref& r) {
    out.beginStructure();
    out << r.bus << r.path;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Ref& r) {
    in.beginStructure();
    in >> r.bus >> r.path;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Relation& r) {
    out.beginStructure();
    out << r.type << r.targets;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Relation& r) {
    in.beginStructure();
    in >> r.type >> r.targets;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Extents& e) {
    out.beginStructure();
    out << e.x << e.y << e.w << e.h;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Extents& e) {
    in.beginStructure();
    in >> e.x >> e.y >> e.w >> e.h;
    in.endStructure();
    return in;
}

// QtDBus can marshal a custom type inside a QVariant only once it is registered, and each list
// type needs its own entry. Both constructors call this; the static initializer makes the work run
// once per process.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
        qDBusRegisterMetaType<Relation>();
        qDBusRegisterMetaType<QList<Relation>>();
        qDBusRegisterMetaType<Extents>();
        qDBusRegisterMetaType<QList<uint>>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    (void)done;
}

// Tests one bit in a set sent as 32-bit words, lowest word first. Bit 39 is bit 7 of word 1 (39 /
// 32 = 1, 39 % 32 = 7). A bit past the last word counts as unset, and the size test must come
// first because it guards the indexing.
bool inBits(const QList<int>& words, std::uint32_t bit) {
    const auto word = static_cast<qsizetype>(bit / 32);
    return word < words.size() && (static_cast<std::uint32_t>(words[word]) >> (bit % 32)) & 1u;
}

}  // namespace

// The connection name must be unique among live browsers: connectToBus hands back the existing
// connection when the name is already taken, and two browsers would then share one bus name.
FakeBrowser::FakeBrowser(const QString& address, const QString& connectionName)
    : connection_(QDBusConnection::connectToBus(address, connectionName)),
      connectionName_(connectionName) {
    registerTypes();
    // Every path: the tests name their objects briefly ("/t0").
    connection_.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    // The root goes straight into the map, not through add(), which would make it a child of
    // itself.
    FakeNode root;
    root.path = kRootPath;
    root.role = 75;
    root.name = "fake";
    nodes_[root.path] = root;
}

FakeBrowser::~FakeBrowser() { disconnect(); }

// May be called by a test before the destructor calls it again: the second call finds no live
// connection and returns.
void FakeBrowser::disconnect() {
    if (!connection_.isConnected()) return;
    // Needs the live connection, so it comes before connection_ is replaced.
    connection_.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    // The connection closes with its last reference.
    connection_ = QDBusConnection(QStringLiteral("closed"));
    QDBusConnection::disconnectFromBus(connectionName_);
}

// Links the node into its parent before storing it, so parents should be added before their
// children; with an unknown parent the node answers at its path but is in no child list. The
// reference returned stays valid while other nodes are added, since std::map doesn't move its
// elements.
FakeNode& FakeBrowser::add(FakeNode node) {
    if (node.parent.empty()) node.parent = kRootPath;
    if (FakeNode* parent = this->node(node.parent)) parent->children.push_back(node.path);
    return nodes_[node.path] = std::move(node);
}

FakeNode* FakeBrowser::node(const std::string& path) {
    auto found = nodes_.find(path);
    return found == nodes_.end() ? nullptr : &found->second;
}

// Takes out this one entry and its mention in the parent. Descendants keep their own entries in
// the map.
void FakeBrowser::remove(const std::string& path) {
    FakeNode* gone = node(path);
    if (!gone) return;
    if (FakeNode* parent = node(gone->parent)) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), path), c.end());
    }
    nodes_.erase(path);
}

// The paths are fixed, so it suits one window per browser. The strip is 40 high and each tab 100
// wide: in a box at x = 50, tab 2 starts at 250.
void FakeBrowser::addWindow(const linux_host::Box& box, const std::string& name, int tabs,
                            std::vector<std::string> actions) {
    const std::uint64_t showing = 1ull << kStateShowing;
    add({"/f", kRoleFrame, name, showing, box, {}, {}, {}, {}});
    add({"/s", kRolePageTabList, "", showing, {box.x, box.y, box.width, 40}, "/f", {}, {}, {}});
    for (int i = 0; i < tabs; ++i) {
        const std::string tab = "/t" + std::to_string(i), panel = "/p" + std::to_string(i);
        // This reference is still used after the panel's add() below, which is fine with a
        // std::map.
        FakeNode& t = add({tab, kRolePageTab, "Tab " + std::to_string(i), showing,
                           {box.x + 100 * i, box.y, 100, 40}, "/s", {}, actions, {}});
        // The two relations mirror each other, so a caller can go from tab to panel or back.
        t.relations[kRelationLabelFor] = {panel};
        FakeNode& p = add({panel, 39, "", 0, {}, "/f", {}, {}, {}});
        p.relations[kRelationLabelledBy] = {tab};
    }
    // Set directly, with no event: this is the starting state. The test on tabs matters because
    // without tabs node("/t0") is null.
    if (tabs > 0) node("/t0")->states |= 1ull << kStateSelected;
}

// Keeps at most one page tab selected by clearing the state on all of them first. Only the newly
// selected path gets an event; the tab that lost the selection sends none.
void FakeBrowser::selectTab(const std::string& path) {
    for (auto& [p, n] : nodes_)
        if (n.role == kRolePageTab) n.states &= ~(1ull << kStateSelected);
    if (FakeNode* n = node(path)) n->states |= 1ull << kStateSelected;
    emitEvent(path, kObjectEvents, "StateChanged", QStringLiteral("selected"), 1);
}

void FakeBrowser::emitEvent(const std::string& path, const char* interface, const char* member,
                            const QString& kind, int detail1) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromStdString(path),
                                                     QLatin1String(interface), QLatin1String(member));
    // The arguments follow the AT-SPI event layout (siiva{sv}): kind, two integer details, a
    // variant, a property map. The second detail and the variant's value are 0 here.
    signal << kind << detail1 << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    connection_.send(signal);
}

QString FakeBrowser::introspect(const QString&) const { return {}; }

// Returning true tells QtDBus that the message is dealt with, so it sends no error of its own;
// Silent mode relies on that.
bool FakeBrowser::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    const std::string path = message.path().toStdString();
    // Logged before the mode and the path are looked at, so unanswered and failed calls are in the
    // list too.
    calls.push_back(message.member().toStdString() + " " + path);
    if (mode_ == Mode::Silent) return true;  // never answered: the caller times out
    FakeNode* n = node(path);
    if (!n) {
        connection_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                                  QStringLiteral("no such object")));
        return true;
    }
    // Comes after the lookup: an unknown path gets the UnknownObject error even in Garbage mode.
    if (mode_ == Mode::Garbage) {
        connection_.send(message.createReply(QVariantList{QStringLiteral("garbage"), 42}));
        return true;
    }
    connection_.send(answer(message, *n));
    return true;
}

// Collects matching descendants depth first, parents before their children; the starting node
// itself is not tested. A child that doesn't fit is still searched below. A node fits when its
// role is in the rule's role set and it has every state the rule names, so an empty role set
// matches nothing.
void FakeBrowser::matches(const FakeNode& from, const QDBusMessage& call,
                          std::vector<std::string>& found) {
    // Read afresh from the message at each level of the recursion, as reading a QDBusArgument
    // moves through it.
    const QDBusArgument rule = call.arguments()[0].value<QDBusArgument>();
    QList<int> states, roles;
    int stateMatch = 0, attributeMatch = 0, roleMatch = 0, interfaceMatch = 0;
    QMap<QString, QString> attributes;
    QStringList interfaces;
    bool invert = false;
    // The structure can only be read in sequence, so all nine fields are taken although just
    // states and roles decide the match.
    rule.beginStructure();
    rule >> states >> stateMatch >> attributes >> attributeMatch >> roles >> roleMatch >>
        interfaces >> interfaceMatch >> invert;
    rule.endStructure();
    for (const std::string& child : from.children) {
        const FakeNode* c = node(child);
        if (!c) continue;
        bool fits = inBits(roles, c->role);
        for (std::uint32_t s = 0; s < 64; ++s)
            if (inBits(states, s) && !((c->states >> s) & 1u)) fits = false;
        if (fits) found.push_back(c->path);
        matches(*c, call, found);
    }
}

// Picks the answer by member name alone, without the interface, so a name can have only one
// meaning here: GetName is the one that takes an action's index, while an object's own name is
// read through Get.
QDBusMessage FakeBrowser::answer(const QDBusMessage& call, FakeNode& n) {
    const QString member = call.member();
    const QString me = busName();
    auto refs = [&](const std::vector<std::string>& paths) {
        QList<Ref> list;
        for (const std::string& p : paths) list.push_back({me, QDBusObjectPath(QString::fromStdString(p))});
        return QVariant::fromValue(list);
    };
    if (member == QLatin1String("GetChildren")) return call.createReply(refs(n.children));
    if (member == QLatin1String("GetRole")) return call.createReply(QVariant::fromValue(uint(n.role)));
    // The 64 state bits go out as two words, low half first: state 40 is bit 8 of the second word.
    if (member == QLatin1String("GetState"))
        return call.createReply(QVariant::fromValue(
            QList<uint>{uint(n.states & 0xffffffffu), uint(n.states >> 32)}));
    if (member == QLatin1String("GetAttributes"))
        return call.createReply(QVariant::fromValue(QMap<QString, QString>()));
    if (member == QLatin1String("GetExtents"))
        return call.createReply(QVariant::fromValue(Extents{n.box.x, n.box.y, n.box.width, n.box.height}));
    if (member == QLatin1String("GetRelationSet")) {
        QList<Relation> set;
        for (const auto& [type, targets] : n.relations)
            set.push_back({type, refs(targets).value<QList<Ref>>()});
        return call.createReply(QVariant::fromValue(set));
    }
    if (member == QLatin1String("GetMatches")) {
        std::vector<std::string> found;
        matches(n, call, found);
        const int count = call.arguments()[2].toInt();
        // The limit is applied after the whole search, so the first matches in tree order are
        // kept. A count of 0 or less means no limit.
        if (count > 0 && found.size() > static_cast<std::size_t>(count)) found.resize(static_cast<std::size_t>(count));
        return call.createReply(refs(found));
    }
    if (member == QLatin1String("GetName")) {
        const int i = call.arguments()[0].toInt();
        return call.createReply(i >= 0 && i < static_cast<int>(n.actions.size())
                                    ? QString::fromStdString(n.actions[static_cast<std::size_t>(i)])
                                    : QString());
    }
    // Only actions named "switch" or "doDefault" select the tab; another name or an index out of
    // range answers false. The event goes out before the reply, because handleMessage sends the
    // reply once this returns.
    if (member == QLatin1String("DoAction")) {
        const int i = call.arguments()[0].toInt();
        const bool selects = i >= 0 && i < static_cast<int>(n.actions.size()) &&
                             (n.actions[static_cast<std::size_t>(i)] == "switch" ||
                              n.actions[static_cast<std::size_t>(i)] == "doDefault");
        const std::string path = n.path;
        if (selects) selectTab(path);
        return call.createReply(selects);
    }
    if (member == QLatin1String("GetIndexInParent")) {
        const FakeNode* parent = node(n.parent);
        const auto& c = parent->children;
        return call.createReply(static_cast<int>(std::find(c.begin(), c.end(), n.path) - c.begin()));
    }
    if (member == QLatin1String("SelectChild")) {
        const int i = call.arguments()[0].toInt();
        if (i < 0 || i >= static_cast<int>(n.children.size())) return call.createReply(false);
        selectTab(n.children[static_cast<std::size_t>(i)]);
        return call.createReply(true);
    }
    // The arguments are those of the standard D-Bus properties call, interface then property name,
    // hence index 1. The value must be wrapped in a QDBusVariant to go out as a variant.
    if (member == QLatin1String("Get")) {
        const QString property = call.arguments()[1].toString();
        QVariant value;
        if (property == QLatin1String("Name")) value = QString::fromStdString(n.name);
        else if (property == QLatin1String("NActions")) value = static_cast<int>(n.actions.size());
        else if (property == QLatin1String("ChildCount")) value = static_cast<int>(n.children.size());
        else if (property == QLatin1String("Parent"))
            value = QVariant::fromValue(Ref{me, QDBusObjectPath(QString::fromStdString(n.parent))});
        return call.createReply(QVariant::fromValue(QDBusVariant(value)));
    }
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
}

// Two connections give launcher and registry separate bus names, as if they were two processes.
// Their names are fixed, so a process can hold one such object at a time.
FakeAccessibility::FakeAccessibility(const QString& busAddress)
    : address(busAddress),
      launcher_(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-launcher"))),
      registry_(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-registry"))) {
    registerTypes();
    launcher_.registerService(QLatin1String(kBusService));
    launcher_.registerVirtualObject(QLatin1String(kBusPath), this);
    registry_.registerService(QLatin1String(kRegistryService));
    registry_.registerVirtualObject(QStringLiteral("/org/a11y/atspi"), this, QDBusConnection::SubPath);
}

FakeAccessibility::~FakeAccessibility() {
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-launcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-registry"));
}

QString FakeAccessibility::introspect(const QString&) const { return {}; }

// Serves both connections and tells launcher from registry calls by member name. The reply goes
// back on the connection the call came in on.
bool FakeAccessibility::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    QDBusMessage reply;
    if (member == QLatin1String("GetAddress")) {
        reply = message.createReply(address);
    } else if (member == QLatin1String("Get")) {
        reply = message.createReply(QVariant::fromValue(QDBusVariant(enabled)));
    } else if (member == QLatin1String("Set")) {
        // Turns enabled on whatever value was sent; setCalled lets a test tell this from an
        // initial true.
        setCalled = true;
        enabled = true;
        reply = message.createReply();
    } else if (member == QLatin1String("RegisterEvent")) {
        reply = message.createReply();
    } else if (member == QLatin1String("GetChildren")) {
        QList<Ref> list;
        // Pairs each name with kRootPath, where FakeBrowser stores its root, so a browser's
        // busName() in apps is enough to make it reachable.
        for (const QString& app : apps) list.push_back({app, QDBusObjectPath(QLatin1String(kRootPath))});
        reply = message.createReply(QVariant::fromValue(list));
    } else {
        reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    }
    const bool fromLauncher = member == QLatin1String("GetAddress") || member == QLatin1String("Get") ||
                              member == QLatin1String("Set");
    if (fromLauncher && launcherDelayMs > 0) {
        // The reply is already built, so it carries the values from the time of the call, not from
        // when the timer fires. The lambda holds copies and doesn't use this object. Registry
        // calls are not delayed.
        QTimer::singleShot(launcherDelayMs, [connection, reply] { QDBusConnection(connection).send(reply); });
        return true;
    }
    QDBusConnection(connection).send(reply);
    return true;
}

}  // namespace winhop::test
