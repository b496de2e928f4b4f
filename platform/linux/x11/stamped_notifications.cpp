#include "platform/linux/x11/stamped_notifications.h"

#include <QTimer>
#include <malloc.h>

namespace winhop::linux_host {

StampedNotificationCenter::StampedNotificationCenter(NotificationCenter& channel, XConnection& x,
                                                     ServerClock& clock,
                                                     std::function<void()> serveInput)
    : channel_(channel), x_(x), clock_(clock), serveInput_(std::move(serveInput)) {
    clock_.onStamp([this](xcb_timestamp_t time) {
        stamp_ = time;
        stampedAt_ = std::chrono::steady_clock::now();
        stampFresh_ = true;
        // Out of the event dispatch that brought the time: the commands serve
        // the X input between them, which cannot be done from inside it.
        scheduleRun();
    });
}

void StampedNotificationCenter::scheduleRun() {
    if (runScheduled_) return;
    runScheduled_ = true;
    QTimer::singleShot(0, [this] {
        runScheduled_ = false;
        run();
    });
}

void StampedNotificationCenter::addObserver(const std::u16string& name, const std::u16string& object,
                                            Observer observer) {
    const std::size_t index = observers_.size();
    observers_.push_back(std::move(observer));
    channel_.addObserver(name, object,
                         [this, index](const Notification& n) { enqueue(index, n); });
}

void StampedNotificationCenter::enqueue(std::size_t observer, const Notification& notification) {
    // The channel hands over a whole burst at once: keys first.
    serveInput_();
    queue_.push_back({observer, notification});
    if (!running_ && !clock_.requested()) {
        if (stampFresh_ && std::chrono::steady_clock::now() - stampedAt_ < kFreshFor) {
            scheduleRun();
        } else {
            stampFresh_ = false;
            clock_.request();
        }
    }
}

void StampedNotificationCenter::run() {
    if (running_) return;
    running_ = true;
    while (!queue_.empty()) {
        serveInput_();
        if (queue_.empty()) break;
        if (!stampFresh_ || std::chrono::steady_clock::now() - stampedAt_ >= kFreshFor) {
            stampFresh_ = false;
            clock_.request();
            break;
        }
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        x_.beginHandling(stamp_);
        ++sinceTrim_;
        observers_[next.observer](next.notification);
    }
    running_ = false;
    if (queue_.empty() && sinceTrim_ >= kFlood) {
        // A flood's messages were made on the bus's own thread, in its own
        // malloc arena; freed here, they stay mapped until told to go.
        sinceTrim_ = 0;
        queue_.shrink_to_fit();
        malloc_trim(0);
    }
}

}  // namespace winhop::linux_host
