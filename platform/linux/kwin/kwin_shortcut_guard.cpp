/*
 * Keeps a /bin/sh child reading the far end of a pipe for as long as winhop holds the near end.
 * start() makes both, registered() sends one line for each name, and the destructor sends the
 * closing word, so the child can tell an orderly end from a bare end of input. start() has to come
 * before registered(): without a pipe, write() drops the line silently.
 */
#include "platform/linux/kwin/kwin_shortcut_guard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace winhop::linux_host {
namespace {

// Reads "+NAME" lines; "done" means winhop let go itself.
constexpr const char* kGuardScript = R"(names=
while IFS= read -r line; do
  case $line in
    done) exit 0 ;;
    +*) names="$names ${line#+}" ;;
  esac
done
for name in $names; do
  dbus-send --session --type=method_call --dest=org.kde.kglobalaccel /kglobalaccel \
    org.kde.KGlobalAccel.unregister string:winhop "string:$name" 2>/dev/null
done
)";

}  // namespace

bool KWinShortcutGuard::start() {
    int fds[2];
    // O_CLOEXEC keeps the write end out of the child; if it held a copy itself, its read would
    // never see the end of input. The adddup2 below gives it the read end as standard input,
    // without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        log_.warn(std::string("cannot start the guard of winhop's chords: ") + std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: a terminal's Ctrl+C that ends winhop leaves it to clean up.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char sh[] = "/bin/sh", c[] = "-c", name[] = "winhop-kwin-guard";
    std::string script = kGuardScript;
    char* argv[] = {sh, c, script.data(), name, nullptr};
    // posix_spawn returns the error number instead of setting errno, so the warning below is made
    // from `failed`.
    const int failed = posix_spawn(&pid_, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    if (failed) {
        ::close(fds[1]);
        pid_ = -1;
        log_.warn(std::string("cannot start the guard of winhop's chords: ") + std::strerror(failed));
        return false;
    }
    pipe_ = fds[1];
    return true;
}

void KWinShortcutGuard::registered(const std::string& action) { write("+" + action + "\n"); }

void KWinShortcutGuard::write(const std::string& line) {
    if (pipe_ < 0) return;
    // A few bytes at a time into a pipe nobody else writes: they fit.
    if (::write(pipe_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        ::close(pipe_);
        // Marks the pipe as given up: later lines are dropped by the check above, and the
        // destructor does not close the descriptor twice.
        pipe_ = -1;
    }
}

KWinShortcutGuard::~KWinShortcutGuard() {
    write("done\n");
    if (pipe_ >= 0) ::close(pipe_);
    // Reaps the child so that no zombie is left. It comes after the pipe is closed, since waiting
    // with it open could hang on a child still reading.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

}  // namespace winhop::linux_host
