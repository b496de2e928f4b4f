#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "app/notifications.h"
#include "platform/linux/x11/server_clock.h"
#include "platform/linux/x11/x_connection.h"

namespace winhop::linux_host {

// The companion's commands as the logic sees them: behind the keyboard, and
// stamped with a current server time. Each notification the channel brings
// is queued, after the X input that has arrived is served; the queue runs
// once the server clock has answered, one command at a time, the X input
// that came meanwhile served before each, every command carrying the
// server's time. A time older than kFreshFor is asked for again before the
// next command runs, so a flood of commands yields to the main loop in slices
// and no key waits behind it.
class StampedNotificationCenter : public NotificationCenter {
public:
    static constexpr std::chrono::milliseconds kFreshFor{20};
    // Commands run since memory was last handed back that make a flood.
    static constexpr std::size_t kFlood = 256;

    StampedNotificationCenter(NotificationCenter& channel, XConnection& x, ServerClock& clock,
                              std::function<void()> serveInput);

    void addObserver(const std::u16string& name, const std::u16string& object,
                     Observer observer) override;
    std::size_t queued() const { return queue_.size(); }

private:
    void enqueue(std::size_t observer, const Notification& notification);
    void run();
    void scheduleRun();

    NotificationCenter& channel_;
    XConnection& x_;
    ServerClock& clock_;
    std::function<void()> serveInput_;
    std::vector<Observer> observers_;
    struct Queued {
        std::size_t observer;
        Notification notification;
    };
    std::deque<Queued> queue_;
    xcb_timestamp_t stamp_ = 0;
    std::chrono::steady_clock::time_point stampedAt_;
    bool stampFresh_ = false;
    bool running_ = false;
    bool runScheduled_ = false;
    std::size_t sinceTrim_ = 0;
};

}  // namespace winhop::linux_host
