#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/notifications.h"

namespace winhop::linux_host {

// The companion's commands, each followed by a call once the logic has
// handled it. A host that sets a binding's first key up in the compositor
// itself (sway, GNOME Shell) plans again after every event of the
// compositor's; a command changes the bindings without one, and would leave
// the old window on that key until the compositor next said something.
class FollowedNotifications : public NotificationCenter {
public:
    FollowedNotifications(NotificationCenter& inner, std::function<void()> after)
        : inner_(inner), after_(std::move(after)) {}

    void addObserver(const std::u16string& name, const std::u16string& object,
                     Observer observer) override {
        // A command that comes once winhop has left its loop (the host may
        // still serve the compositor on its way out) finds neither this nor
        // the logic that observed it: it is dropped.
        inner_.addObserver(name, object,
                           [this, alive = std::weak_ptr<int>(alive_), observer = std::move(observer)](
                               const Notification& n) {
                               if (alive.expired()) return;
                               observer(n);
                               after_();
                           });
    }

private:
    NotificationCenter& inner_;
    std::function<void()> after_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace winhop::linux_host
