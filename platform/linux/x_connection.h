#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace winhop::linux_host {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// A reply, error or event from xcb, freed with it.
template <typename T>
using XPtr = std::unique_ptr<T, FreeDeleter>;
using XEvent = XPtr<xcb_generic_event_t>;

// The host's one connection to the X server. Events that arrive while a reply
// is awaited stay in xcb's queue without making the socket readable again, so
// whoever waits for a reply may call absorbQueued() to see them at once (the
// watchers are told of each event the moment it is taken from xcb) while they
// are still dispatched later, in order, by nextEvent().
class XConnection {
public:
    // None when no X display can be reached.
    static std::unique_ptr<XConnection> open(const char* displayName = nullptr);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    bool ewmhReady() const { return ewmhReady_; }
    bool broken() const { return xcb_connection_has_error(connection_) != 0; }
    int fileDescriptor() const { return xcb_get_file_descriptor(connection_); }

    // Interned once, then remembered; XCB_ATOM_NONE when the server fails.
    xcb_atom_t atom(const std::string& name);

    using Watcher = std::function<void(const xcb_generic_event_t&)>;
    void addWatcher(Watcher watcher) { watchers_.push_back(std::move(watcher)); }
    void absorbQueued();
    // The next event in arrival order, reading the socket when none is queued.
    XEvent nextEvent();
    bool hasQueuedEvents() const { return !pending_.empty(); }

    // The server time of the latest input event, 0 (CurrentTime) before any.
    xcb_timestamp_t lastInputTime() const { return lastInputTime_; }
    void noteInputTime(xcb_timestamp_t time) { if (time) lastInputTime_ = time; }

    // The root window's size now (the screen may have been resized).
    std::pair<double, double> rootSize();

    // A request's error, if it had one (waits for the server).
    bool failed(xcb_void_cookie_t cookie);

private:
    XConnection(xcb_connection_t* connection, int screenNumber);
    void tell(const xcb_generic_event_t& event);

    xcb_connection_t* connection_;
    int screenNumber_;
    xcb_screen_t* screen_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    std::map<std::string, xcb_atom_t> atoms_;
    std::vector<Watcher> watchers_;
    std::deque<XEvent> pending_;
    xcb_timestamp_t lastInputTime_ = 0;
};

}  // namespace winhop::linux_host
