#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

// The host's one connection to the X server. Most requests are sent without
// waiting: their replies are taken when they arrive (whenReplied), in the
// order the server sent them among the events, so that whoever keeps a model
// of the server's state sees every change in the server's order. A reply that
// must be waited for goes through wait(), which counts it: while a grabbed key
// is frozen none may be awaited, and the count shows it (see frozen()).
// Events that arrive while a reply is awaited stay in xcb's queue without
// making the socket readable again: the event source drains the queue before
// the main loop sleeps.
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

    // Watchers see every event as it is dispatched, after the replies the
    // server sent before it (see tell()).
    using Watcher = std::function<void(const xcb_generic_event_t&)>;
    void addWatcher(Watcher watcher) { watchers_.push_back(std::move(watcher)); }
    void tell(const xcb_generic_event_t& event);
    // The next event in arrival order, reading the socket when none is queued.
    XEvent nextEvent();

    // The server time of the event being handled (a key, a modifier change,
    // the stamp a companion command waited for), 0 (CurrentTime) before any:
    // the time every request the window manager judges by time carries.
    xcb_timestamp_t eventTime() const { return eventTime_; }
    // Called as each event (or companion command) starts to be handled;
    // handling() tells one from the next.
    void beginHandling(xcb_timestamp_t time) {
        if (time) eventTime_ = time;
        ++handling_;
    }
    std::uint64_t handling() const { return handling_; }

    // Calls `handler` with the reply (null when the request failed) once it
    // has arrived; never waits. Replies are taken in the order they were
    // asked for, by takeReplies().
    template <typename Reply, typename Cookie>
    void whenReplied(Cookie cookie, std::function<void(const Reply*)> handler) {
        expect(cookie.sequence, [handler = std::move(handler)](void* reply) {
            handler(static_cast<const Reply*>(reply));
        });
    }
    // Hands out the replies that have arrived, up to the request `upTo` when
    // given (an event's sequence: what the server sent before that event).
    void takeReplies();
    void takeRepliesUpTo(std::uint32_t upTo);
    bool awaitingReplies() const { return !expected_.empty(); }

    // Waits for a reply, and counts the wait.
    template <typename Reply, typename Cookie>
    XPtr<Reply> wait(Reply* (*replyOf)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                     Cookie cookie) {
        countWait();
        return XPtr<Reply>(replyOf(connection_, cookie, nullptr));
    }
    // While true, a grabbed key waits for our answer.
    void setFrozen(bool frozen) { frozen_ = frozen; }
    bool frozen() const { return frozen_; }
    struct WaitCounts {
        std::uint64_t awaited = 0;
        std::uint64_t awaitedWhileFrozen = 0;
    };
    WaitCounts waitCounts() const { return counts_; }

    // The root window's size now, as its ConfigureNotify events tell (the
    // screen may have been resized); never asks the server.
    std::pair<double, double> rootSize() const { return rootSize_; }
    // The display's name, ":1", for messages.
    const std::string& displayName() const { return displayName_; }

    // A request's error, none when it had none (waits for the server, counted).
    XPtr<xcb_generic_error_t> check(xcb_void_cookie_t cookie);
    bool failed(xcb_void_cookie_t cookie);
    // What the server says of an extension: asked for before its first
    // request, because xcb would otherwise wait for it inside that request,
    // uncounted. Waits the first time (counted); none when it is absent.
    const xcb_query_extension_reply_t* extension(xcb_extension_t& id);

private:
    XConnection(xcb_connection_t* connection, int screenNumber, std::string displayName);
    void expect(unsigned int sequence, std::function<void(void*)> handler);
    void takeReplies(const std::uint32_t* upTo);
    void countWait() {
        ++counts_.awaited;
        if (frozen_) ++counts_.awaitedWhileFrozen;
    }

    xcb_connection_t* connection_;
    int screenNumber_;
    xcb_screen_t* screen_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    std::string displayName_;
    std::pair<double, double> rootSize_;
    std::map<std::string, xcb_atom_t> atoms_;
    std::set<const xcb_extension_t*> extensionsAsked_;
    std::vector<Watcher> watchers_;
    xcb_timestamp_t eventTime_ = 0;
    std::uint64_t handling_ = 0;
    struct Expected {
        unsigned int sequence;
        std::function<void(void*)> handler;
    };
    std::deque<Expected> expected_;
    bool frozen_ = false;
    WaitCounts counts_;
};

}  // namespace winhop::linux_host
