#pragma once

#include <QTimer>
#include <cstddef>
#include <functional>

namespace winhop::linux_host {

// Looks again at the keys other programs hold once they may have changed: a
// window manager took over, or the keymap changed (window managers grab
// their keys again after it). A window manager takes its keys a moment after
// it says it runs, and KDE's shortcuts come over the bus some seconds later:
// the look is made a moment after the change and a few times more, further
// apart. A look waits for the server, so never while the type modifier is
// held: it waits until the key is released.
class GrabRecheck {
public:
    // `busy`: a key is held now; `look`: the look itself.
    GrabRecheck(std::function<bool()> busy, std::function<void()> look);
    GrabRecheck(const GrabRecheck&) = delete;
    GrabRecheck& operator=(const GrabRecheck&) = delete;

    // Starts the looks again from the first.
    void changed();
    // Nothing is held any more: a look put off meanwhile is made from the
    // main loop.
    void idle();

private:
    void fire();
    void scheduleNext();

    std::function<bool()> busy_;
    std::function<void()> look_;
    QTimer timer_;
    std::size_t next_ = 0;
    bool putOff_ = false;
};

}  // namespace winhop::linux_host
