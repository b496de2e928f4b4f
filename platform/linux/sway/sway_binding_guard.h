#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace winhop::linux_host {

// sway keeps a client's run-time bindings and bars after the client is gone:
// if winhop died with Super chords bound, they would stay swallowed until
// sway reloads. The guard is a small child process forked at start that
// holds one end of a socket pair whose other end only winhop has. It is
// told, each time winhop's bindings change, the commands that take them
// away; when winhop's end closes, however winhop ended (SIGKILL included),
// it connects to sway's socket, sends them, and exits. When winhop ends
// normally and has taken its bindings away itself, it dismisses the guard
// and reaps it, so no guard is left behind.
//
// The child runs no code that allocates, locks or touches Qt: a fork of a
// threaded program may only make system calls until it execs. Everything it
// needs (the socket's path, room for the commands) is made before the fork.
// It starts a session of its own and ignores the terminal's signals, so a
// Ctrl-C that ends winhop's process group leaves the guard to do its work.
class SwayBindingGuard {
public:
    // Commands larger than this are not kept (winhop's are some tens of KiB).
    static constexpr std::size_t kMaxCommands = 1u << 20;

    SwayBindingGuard();
    // Dismisses the guard: whoever destroys it has taken the bindings away.
    ~SwayBindingGuard();
    SwayBindingGuard(const SwayBindingGuard&) = delete;
    SwayBindingGuard& operator=(const SwayBindingGuard&) = delete;

    // Forks the guard for sway's socket at `socketPath`; false, with the
    // reason in `error`, when it cannot be made.
    bool start(const std::string& socketPath, std::string* error = nullptr);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // What the guard sends if winhop's end closes: the last commands given
    // (one RUN_COMMAND payload). Never blocks: what the socket cannot take
    // now goes when it can, the newest commands replacing what waits.
    void setCommands(const std::string& commands);
    // Ends the guard without it sending anything, and reaps it (waiting at
    // most a second, then killing it).
    void dismiss();
    // Has the guard send its commands now and end, without waiting for it
    // (winhop lost its own connection to sway); it is reaped from the event
    // loop, or at the latest when this is destroyed.
    void fire();
    // Told, from the event loop, when the guard ended on its own (someone
    // killed it): it is reaped, and running() is false from then on.
    // How many times winhop waited for the guard to end (at exit only).
    std::uint64_t waits() const { return waits_; }
    void setLostHandler(std::function<void()> handler) { onLost_ = std::move(handler); }

private:
    void writePending();
    void end(char kind);
    bool reap(int waitMs);
    void reapLater();
    void checkLost();
    void forget();

    pid_t pid_ = -1;
    int fd_ = -1;
    pid_t fired_ = -1;   // ended, not yet reaped
    std::string begun_;  // the rest of a frame the socket has taken part of
    std::string next_;   // the newest frame, not begun
    std::unique_ptr<QSocketNotifier> writable_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::function<void()> onLost_;
    std::uint64_t waits_ = 0;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);  // expires with the guard
};

}  // namespace winhop::linux_host
