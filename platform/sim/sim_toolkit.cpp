/*
 * Carries out toolkit calls by logging them and keeping a little state, and delivers notifications
 * to registered observers. Status items, sounds and images are all NamedObject handles, so play()
 * can recover a name from an opaque handle. clickLink() and post() work the other way and run
 * callbacks registered earlier.
 */
#include "platform/sim/sim_toolkit.h"

#include "text/utf.h"

namespace winhop::sim {
namespace {

class NamedObject : public ToolkitObject {
public:
    explicit NamedObject(std::u16string objectName) : name(std::move(objectName)) {}
    std::u16string name;
};

}  // namespace

ToolkitHandle SimToolkit::addStatusItem(const ToolkitHandle&, const Menu&) {
    item_ = std::make_shared<NamedObject>(u"status item");
    log_.add("icon shown");
    return item_;
}

void SimToolkit::removeStatusItem(const ToolkitHandle& item) {
    // Handles are compared by identity, so an empty or replaced handle leaves both icon and log
    // alone.
    if (!item || item != item_) return;
    item_.reset();
    log_.add("icon hidden");
}

void SimToolkit::runModal(const Alert& alert) {
    log_.add("alert " + quoteText(alert.messageText) + " " + quoteText(alert.informativeText));
}

ToolkitHandle SimToolkit::soundNamed(std::u16string_view name) {
    // Any name but Funk is found; Funk is missing once removeFunkSound() has run.
    if (name == u"Funk" && !funkExists_) return nullptr;
    return std::make_shared<NamedObject>(std::u16string(name));
}

void SimToolkit::play(const ToolkitHandle& sound) {
    // The cast gives null for an empty handle or another kind of object, and then nothing is
    // logged.
    auto* named = dynamic_cast<NamedObject*>(sound.get());
    if (named) log_.add("sound " + utf8FromUtf16(named->name));
}

void SimToolkit::terminate() {
    if (terminated_) return;
    terminated_ = true;
    log_.add("terminate");
}

ToolkitHandle SimToolkit::imageForResource(std::u16string_view name, std::u16string_view type) {
    return std::make_shared<NamedObject>(std::u16string(name) + u"." + std::u16string(type));
}

void SimToolkit::clickLink() {
    if (linkHandler_) linkHandler_();
}

void SimNotificationCenter::addObserver(const std::u16string& name, const std::u16string& object,
                                        Observer observer) {
    observers_.push_back({name, object, std::move(observer)});
}

void SimNotificationCenter::post(const Notification& notification) {
    // Copy: an observer may register another while we walk.
    const auto observers = observers_;
    // Name and object must both match; a notification with no object reaches nobody.
    for (const Registration& r : observers)
        if (r.name == notification.name && notification.object && *notification.object == r.object)
            r.observer(notification);
}

}  // namespace winhop::sim
