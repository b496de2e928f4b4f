#include "platform/linux/x11/grab_recheck.h"

#include <array>

namespace winhop::linux_host {
namespace {

// After the change: mutter holds its keys within milliseconds of setting its
// check window, KWin's shortcuts came 2 to 5 seconds after it started here.
// Each look holds the server for some tens of milliseconds: three will do.
constexpr std::array<int, 3> kDelaysMs{300, 1500, 6000};

}  // namespace

GrabRecheck::GrabRecheck(std::function<bool()> busy, std::function<void()> look)
    : busy_(std::move(busy)), look_(std::move(look)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

void GrabRecheck::changed() {
    next_ = 0;
    putOff_ = false;
    scheduleNext();
}

void GrabRecheck::scheduleNext() {
    if (next_ >= kDelaysMs.size()) return;
    const int previous = next_ == 0 ? 0 : kDelaysMs[next_ - 1];
    timer_.start(kDelaysMs[next_] - previous);
}

void GrabRecheck::fire() {
    if (busy_()) {
        putOff_ = true;
        return;
    }
    ++next_;
    look_();
    scheduleNext();
}

void GrabRecheck::idle() {
    if (!putOff_) return;
    putOff_ = false;
    timer_.start(0);
}

}  // namespace winhop::linux_host
