#include "platform/linux/common/atspi/tab_cache.h"

#include <QStringList>

#include "platform/linux/common/atspi/atspi_names.h"
#include "platform/linux/common/atspi/atspi_wire.h"

namespace winhop::linux_host::atspi {
namespace {

// Events that may mean a strip appeared in a frame without one join for
// this long: Chromium sends hundreds while a page loads.
constexpr int kProbeDelayMs = 100;
// A new name on the bus may be an application about to register.
constexpr int kRegistryDelayMs = 100;
constexpr int kRecheckMs = 2000;

std::string senderOf(const QDBusMessage& signal) { return signal.service().toStdString(); }
std::string pathOf(const QDBusMessage& signal) { return signal.path().toStdString(); }

}  // namespace

TabCache::TabCache(AtspiBus& bus, Warn warn, QObject* parent)
    : QObject(parent), warn_(warn), calls_(this), reader_(calls_, model_, warn, this) {
    reader_.setChanged([this] { changed(); });
    recheck_.setInterval(kRecheckMs);
    connect(&recheck_, &QTimer::timeout, this, &TabCache::recheckBound);
    recheck_.start();
    calls_.onDisconnected([&bus] { bus.lose(); });
    bus.onConnected([this](QDBusConnection connection) { attach(std::move(connection)); });
    bus.onLost([this] { detach(); });
    if (auto connection = bus.connection()) attach(*connection);
}

// Browsers do not always say that a tab closed (Firefox, for one, says
// nothing when a tab in the background goes): the strips that hold a bound
// tab are listed again now and then, a call each.
void TabCache::recheckBound() {
    for (const auto& [bus, app] : model_.applications())
        for (const Frame& f : app.frames)
            if (f.strip && !model_.followedIn(bus, f.path).empty()) reader_.refreshStrip(bus, f.path);
}

TabCache::~TabCache() {
    reader_.clear();
    calls_.cancelAll();
}

void TabCache::attach(QDBusConnection connection) {
    detach();
    calls_.setConnection(connection);
    // Every sender and path: the events come from every application. (A
    // service name here would make QtDBus look up its owner, and wait.)
    const struct {
        const char* interface;
        const char* member;
        const char* slot;
    } signals_[] = {
        {kObjectEvents, "StateChanged", SLOT(onStateChanged(QDBusMessage))},
        {kObjectEvents, "ChildrenChanged", SLOT(onChildrenChanged(QDBusMessage))},
        {kObjectEvents, "PropertyChange", SLOT(onPropertyChange(QDBusMessage))},
        {kWindowEvents, "Activate", SLOT(onWindowActivate(QDBusMessage))},
        {kCacheInterface, "RemoveAccessible", SLOT(onRemoveAccessible(QDBusMessage))},
    };
    for (const auto& s : signals_)
        connection.connect(QString(), QString(), QLatin1String(s.interface), QLatin1String(s.member),
                           this, s.slot);
    connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                       this, SLOT(onNameOwnerChanged(QDBusMessage)));
    registerEvents();
    reader_.refreshRegistry();
}

void TabCache::detach() {
    reader_.clear();
    calls_.setConnection(std::nullopt);
    model_.clear();
    changed();
}

// Applications send only the events that a listener registered with the
// registry; registryd of at-spi2-core 2.46 takes (s as s), older ones (s).
void TabCache::registerEvents() {
    for (const char* event : kEventNames) {
        QDBusMessage call = methodCall({kRegistryService, kRegistryPath}, kRegistryInterface,
                                       "RegisterEvent");
        call << QString::fromLatin1(event) << QStringList() << QString();
        calls_.send(call, [this, event](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ReplyMessage) return;
            QDBusMessage older = methodCall({kRegistryService, kRegistryPath}, kRegistryInterface,
                                            "RegisterEvent");
            older << QString::fromLatin1(event);
            calls_.send(older, [this](const QDBusMessage& olderReply) {
                if (olderReply.type() != QDBusMessage::ReplyMessage && warn_)
                    warn_("the accessibility registry refused winhop's events (" +
                          olderReply.errorMessage().toStdString() +
                          "): browser tabs are read only when asked, and may be out of date");
            });
        });
    }
}

std::optional<TabRef> TabCache::selectedTab(Pid pid, const FrameHint& hint) {
    return model_.selectedTab(pid, hint);
}

void TabCache::onStateChanged(const QDBusMessage& signal) {
    const auto event = readEvent(signal);
    if (!event) return;
    const std::string bus = senderOf(signal), object = pathOf(signal);
    if (!model_.application(bus)) return;
    if (event->kind == "selected" && event->detail1 == 1) {
        if (Frame* f = model_.frameWithTab(bus, object)) {
            // The event itself says which tab: no call before the cache is
            // right, its box follows.
            if (f->strip->selected != object) {
                f->strip->selected = object;
                changed();
            }
            reader_.refreshTab(bus, f->path, object);
            // Firefox and Chromium close the selected tab without a word on
            // the strip: the selection moving is the sign to list it again.
            reader_.refreshStripTwice(bus, f->path);
            return;
        }
        // A tab the cache has not listed yet (just opened), or anything
        // else selectable in a page: the strips say which.
        for (const Frame& f : model_.application(bus)->frames)
            if (f.strip) reader_.refreshStripTwice(bus, f.path, kProbeDelayMs);
    } else if (event->kind == "defunct" && event->detail1 == 1) {
        if (Frame* f = model_.frameWithTab(bus, object)) reader_.refreshStrip(bus, f->path);
    }
}

// Firefox closes a tab without a children-changed event on its strip; the
// object's removal from the application's cache says it.
void TabCache::onRemoveAccessible(const QDBusMessage& signal) {
    const auto removed = readObject(signal);
    if (!removed) return;
    const std::string bus = senderOf(signal);
    if (Frame* f = model_.frameWithTab(bus, removed->path)) {
        reader_.refreshStrip(bus, f->path);
    } else if (Frame* owner = model_.frameWithStrip(bus, removed->path)) {
        reader_.refreshStrip(bus, owner->path);
    } else if (model_.frame(bus, removed->path)) {
        reader_.refreshApplication(bus);
    }
}

void TabCache::onChildrenChanged(const QDBusMessage& signal) {
    const std::string bus = senderOf(signal), object = pathOf(signal);
    Application* app = model_.application(bus);
    if (!app) {
        // The registry's own root: an application came or went.
        if (object == kRootPath) reader_.refreshRegistry(kRegistryDelayMs);
        return;
    }
    if (object == kRootPath) return reader_.refreshApplication(bus);
    if (Frame* f = model_.frameWithStrip(bus, object)) return reader_.refreshStrip(bus, f->path);
    // Somewhere else in the application: a frame without a strip may just
    // have got one. (Not the unnamed ones: Chromium keeps two hidden frames
    // that never have one, and sends such events by the hundred.)
    for (const Frame& f : app->frames)
        if (!f.strip && !f.name.empty()) reader_.refreshStrip(bus, f.path, kProbeDelayMs);
}

void TabCache::onPropertyChange(const QDBusMessage& signal) {
    const auto event = readEvent(signal);
    if (!event || event->kind != "accessible-name" || !event->text) return;
    const std::string bus = senderOf(signal);
    if (Frame* f = model_.frame(bus, pathOf(signal)); f && f->name != *event->text) {
        f->name = *event->text;
        changed();
        if (f->strip) reader_.refreshStripTwice(bus, f->path);
    }
}

void TabCache::onWindowActivate(const QDBusMessage& signal) {
    const std::string bus = senderOf(signal), object = pathOf(signal);
    if (model_.frame(bus, object))
        reader_.refreshFrame(bus, object);
    else if (model_.application(bus))
        reader_.refreshApplication(bus);  // a window the cache has not seen
}

void TabCache::onNameOwnerChanged(const QDBusMessage& signal) {
    if (signal.service() != QLatin1String("org.freedesktop.DBus")) return;
    if (signal.signature() != QLatin1String("sss")) return;
    const QList<QVariant> arguments = signal.arguments();
    const std::string name = arguments[0].toString().toStdString();
    const bool gone = arguments[2].toString().isEmpty();
    if (gone && model_.application(name)) {
        model_.dropApplication(name);
        changed();
    } else if (!gone && arguments[1].toString().isEmpty() && name.rfind(':', 0) == 0) {
        reader_.refreshRegistry(kRegistryDelayMs);
    }
}

void TabCache::frameMoved(Pid pid, const FrameHint& hint) {
    const Application* app = nullptr;
    if (const Frame* f = model_.findFrame(pid, hint, &app)) {
        reader_.refreshFrame(app->bus, f->path, true);
        return;
    }
    for (const auto& [bus, a] : model_.applications())
        if (a.pid == pid)
            for (const Frame& f : a.frames) reader_.refreshFrame(bus, f.path, true);
}

void TabCache::select(const TabRef& tab) {
    const auto current = model_.currentPath(tab);
    const Application* app = model_.application(tab.bus);
    if (!current || !app) return;
    if (app->tabAction) return sendSelect(tab.bus, tab.frame, *current);
    const std::string bus = tab.bus, frame = tab.frame, path = *current;
    reader_.learnActions(bus, path, [this, bus, frame, path] { sendSelect(bus, frame, path); });
}

// Firefox: "switch"; Chromium: "doDefault" (its Selection.SelectChild says
// false and does nothing). Without such an action, the strip's selection.
void TabCache::sendSelect(const std::string& bus, const std::string& frame, const std::string& tab) {
    const Application* app = model_.application(bus);
    if (!app) return;
    if (app->tabAction.value_or(-1) < 0) return selectChild(bus, frame, tab);
    QDBusMessage action = methodCall({bus, tab}, kAction, "DoAction");
    action << *app->tabAction;
    calls_.send(action, [this, bus, frame, tab](const QDBusMessage& reply) {
        if (readBool(reply).value_or(false)) return;
        selectChild(bus, frame, tab);
    });
}

void TabCache::selectChild(const std::string& bus, const std::string& frame, const std::string& tab) {
    const Frame* f = model_.frame(bus, frame);
    if (!f || !f->strip) return;
    const std::string strip = f->strip->path;
    calls_.send(methodCall({bus, tab}, kAccessible, "GetIndexInParent"),
                [this, bus, strip](const QDBusMessage& reply) {
                    const auto index = readInt(reply);
                    if (!index || *index < 0) return;
                    QDBusMessage call = methodCall({bus, strip}, kSelection, "SelectChild");
                    call << *index;
                    calls_.send(call, [](const QDBusMessage&) {});
                });
}

}  // namespace winhop::linux_host::atspi
