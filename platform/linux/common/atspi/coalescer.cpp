#include "platform/linux/common/atspi/coalescer.h"

#include <QTimer>

namespace winhop::linux_host::atspi {

Coalescer::Coalescer(QObject* parent) : QObject(parent) {}

Coalescer::~Coalescer() { *alive_ = false; }

void Coalescer::request(const std::string& key, Work work, int delayMs) {
    auto found = slots_.find(key);
    if (found != slots_.end()) {
        const std::shared_ptr<Slot>& slot = found->second;
        slot->work = std::move(work);
        if (slot->running) slot->again = true;
        return;  // waiting for its delay: this request joins it
    }
    auto slot = std::make_shared<Slot>();
    slot->work = std::move(work);
    slot->delayMs = delayMs;
    slots_.emplace(key, slot);
    start(key, slot);
}

void Coalescer::start(const std::string& key, const std::shared_ptr<Slot>& slot) {
    if (slot->delayMs <= 0) {
        run(key, slot);
        return;
    }
    std::weak_ptr<Slot> weak = slot;
    QTimer::singleShot(slot->delayMs, this, [this, key, weak] {
        if (auto live = weak.lock(); live && slots_.count(key) && slots_[key] == live)
            run(key, live);
    });
}

void Coalescer::run(const std::string& key, const std::shared_ptr<Slot>& slot) {
    slot->running = true;
    slot->again = false;
    std::weak_ptr<Slot> weak = slot;
    std::weak_ptr<bool> alive = alive_;
    // The token's end is handed to the loop: it may come inside a reply's
    // callback, or while QtDBus drops a cancelled call.
    Done done(nullptr, [this, key, weak, alive](void*) {
        if (alive.expired()) return;
        QMetaObject::invokeMethod(
            this,
            [this, key, weak] {
                if (auto live = weak.lock()) finished(key, live);
            },
            Qt::QueuedConnection);
    });
    Work work = slot->work;  // a copy: the work may ask for itself again
    work(std::move(done));
}

void Coalescer::finished(const std::string& key, const std::shared_ptr<Slot>& slot) {
    auto found = slots_.find(key);
    if (found == slots_.end() || found->second != slot) return;  // cleared meanwhile
    slot->running = false;
    if (!slot->again) {
        slots_.erase(found);
        return;
    }
    start(key, slot);
}

void Coalescer::clear() { slots_.clear(); }

}  // namespace winhop::linux_host::atspi
