#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace winhop::linux_host {

// Calls `serve` on the main loop whenever the X connection's socket has
// something to read. Where Qt's loop runs on glib (as on every desktop that
// has it), the socket is a glib source of its own, dispatched straight to
// `serve` ahead of Qt's sources: a key then waits for no other work and for
// none of the toolkit's machinery of notifier events and signals (about
// thirty microseconds of the key path on openbox; bench/key_path_anatomy.sh).
// Elsewhere a QSocketNotifier does it. Either way, what xcb has already read
// into its queue (while it waited for a reply or wrote a request) does not
// make the socket readable again: its owner also looks before the loop
// sleeps.
class XConnectionWatch {
public:
    XConnectionWatch(int fileDescriptor, std::function<void()> serve);
    ~XConnectionWatch();
    XConnectionWatch(const XConnectionWatch&) = delete;
    XConnectionWatch& operator=(const XConnectionWatch&) = delete;

    // Watches no more (the server is gone: its socket would stay readable).
    void stop();
    // Served through a glib source of its own, not through Qt.
    bool direct() const { return source_ != nullptr; }

    // The glib source, as glib calls it.
    struct Source;

private:
    std::function<void()> serve_;
    Source* source_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace winhop::linux_host
