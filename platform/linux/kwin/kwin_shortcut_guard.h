#pragma once

#include <string>
#include <sys/types.h>

#include "platform/linux/common/host_log.h"

namespace winhop::linux_host {

// kglobalaccel keeps a component's shortcuts when the program that holds them
// dies, and goes on swallowing their keys for nobody. So a small shell
// process, started with winhop in a session of its own, reads the names of
// winhop's chords on a pipe as they are registered; when the pipe ends
// without winhop's word that it let go of them itself (winhop died), it takes
// each away over dbus-send. The names are data on the pipe, never part of the
// shell's text.
class KWinShortcutGuard {
public:
    explicit KWinShortcutGuard(const HostLog& log) : log_(log) {}
    // A normal end: winhop has taken the chords away; the guard leaves.
    ~KWinShortcutGuard();
    KWinShortcutGuard(const KWinShortcutGuard&) = delete;
    KWinShortcutGuard& operator=(const KWinShortcutGuard&) = delete;

    // False, with a line said, when the guard cannot start: winhop runs on,
    // and a crash would leave its chords to the next winhop.
    bool start();
    void registered(const std::string& action);
    pid_t pid() const { return pid_; }

private:
    void write(const std::string& line);

    const HostLog& log_;
    int pipe_ = -1;
    pid_t pid_ = -1;
};

}  // namespace winhop::linux_host
