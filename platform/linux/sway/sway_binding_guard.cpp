#include "platform/linux/sway/sway_binding_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/linux/sway/sway_ipc_codec.h"

namespace winhop::linux_host {
namespace {

// A frame from winhop to the guard: a kind, the length (4 bytes, the
// machine's order) and that many bytes.
constexpr char kCommands = 'C';
constexpr char kDismiss = 'D';
constexpr char kFire = 'F';
constexpr std::size_t kFrameHeader = 5;
// Between the two times the guard sends: long enough that sway has read
// whatever winhop wrote before it died (a bind after our unbind would
// otherwise stay), short enough for "within a second".
constexpr long kSecondPassNs = 150'000'000;
constexpr int kReplyWaitMs = 400;
constexpr int kReapWaitMs = 1000;

// ---- The guard's side: system calls only, on memory made before the fork.

struct GuardMemory {
    char* frame = nullptr;     // the frame being read
    char* commands = nullptr;  // the last whole commands frame's payload
    std::size_t commandsSize = 0;
    sockaddr_un address{};
};

bool readFully(int fd, char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool writeFully(int fd, const char* from, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, from, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        from += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One RUN_COMMAND on a fresh connection, its reply read (or given up on) so
// that sway has run it before we close.
void sendOnce(const GuardMemory& memory) {
    const int sway = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sway < 0) return;
    if (::connect(sway, reinterpret_cast<const sockaddr*>(&memory.address),
                  sizeof memory.address) == 0) {
        char header[sway_ipc::kHeaderSize];
        std::memcpy(header, sway_ipc::kMagic.data(), sway_ipc::kMagic.size());
        const auto length = static_cast<std::uint32_t>(memory.commandsSize);
        const std::uint32_t type = sway_ipc::RunCommand;
        std::memcpy(header + 6, &length, 4);
        std::memcpy(header + 10, &type, 4);
        if (writeFully(sway, header, sizeof header) &&
            writeFully(sway, memory.commands, memory.commandsSize)) {
            pollfd ready{sway, POLLIN, 0};
            if (::poll(&ready, 1, kReplyWaitMs) > 0) {
                char ignored[4096];
                (void)!::read(sway, ignored, sizeof ignored);
            }
        }
    }
    ::close(sway);
}

void sendCommands(const GuardMemory& memory) {
    if (memory.commandsSize == 0) return;
    sendOnce(memory);
    timespec pause{0, kSecondPassNs};
    while (::nanosleep(&pause, &pause) < 0 && errno == EINTR) {
    }
    sendOnce(memory);
}

[[noreturn]] void guardMain(int fd, GuardMemory memory) {
    // Out of winhop's session and deaf to the terminal: the guard ends when
    // winhop's end of the socket closes, not with winhop's process group.
    ::setsid();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(signal, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_NAME, "winhop-guard", 0, 0, 0);

    // Nothing of winhop's stays open here (its sway, Wayland and bus
    // connections would otherwise outlive it): the socket pair becomes 3,
    // stdin and stdout /dev/null, stderr stays.
    if (fd != 3) {
        ::dup2(fd, 3);
        fd = 3;
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
    }
    if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
        const long most = ::sysconf(_SC_OPEN_MAX);
        for (long other = 4; other < (most > 0 ? most : 1024); ++other)
            ::close(static_cast<int>(other));
    }

    for (;;) {
        char header[kFrameHeader];
        if (!readFully(fd, header, sizeof header)) break;  // winhop is gone
        std::uint32_t length = 0;
        std::memcpy(&length, header + 1, 4);
        if (length > SwayBindingGuard::kMaxCommands) break;
        if (!readFully(fd, memory.frame, length)) break;
        if (header[0] == kDismiss) ::_exit(0);
        if (header[0] == kFire) break;
        if (header[0] == kCommands) {
            std::memcpy(memory.commands, memory.frame, length);
            memory.commandsSize = length;
        }
    }
    sendCommands(memory);
    ::_exit(0);
}

std::string frame(char kind, const std::string& payload) {
    std::string out(kFrameHeader, '\0');
    out[0] = kind;
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(out.data() + 1, &length, 4);
    return out + payload;
}

}  // namespace

SwayBindingGuard::SwayBindingGuard() = default;

SwayBindingGuard::~SwayBindingGuard() {
    dismiss();
    // A fired guard needs its time with sway: its two passes and replies.
    reap(kReapWaitMs + 2 * kReplyWaitMs);
}

bool SwayBindingGuard::start(const std::string& socketPath, std::string* error) {
    if (running()) return true;
    GuardMemory memory;
    if (socketPath.empty() || socketPath.size() >= sizeof memory.address.sun_path) {
        if (error) *error = "sway's socket path is empty or too long";
        return false;
    }
    memory.address.sun_family = AF_UNIX;
    std::memcpy(memory.address.sun_path, socketPath.data(), socketPath.size());
    // The guard's memory, made here: the child may not allocate. It is
    // freed in winhop at once; the child's copy ends with it.
    std::vector<char> frameRoom(kMaxCommands), commandsRoom(kMaxCommands);
    memory.frame = frameRoom.data();
    memory.commands = commandsRoom.data();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        if (error) *error = std::string("no socket pair for the guard: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (error) *error = std::string("could not fork the guard: ") + std::strerror(errno);
        ::close(pair[0]);
        ::close(pair[1]);
        return false;
    }
    if (pid == 0) {
        ::close(pair[0]);
        guardMain(pair[1], memory);
    }
    ::close(pair[1]);
    fd_ = pair[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    if (QAbstractEventDispatcher::instance()) {
        readable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { checkLost(); });
    }
    return true;
}

void SwayBindingGuard::setCommands(const std::string& commands) {
    if (!running() || commands.size() > kMaxCommands) return;
    next_ = frame(kCommands, commands);
    writePending();
}

void SwayBindingGuard::writePending() {
    for (;;) {
        if (begun_.empty()) {
            if (next_.empty()) break;
            begun_ = std::move(next_);
            next_.clear();
        }
        const ssize_t n = ::send(fd_, begun_.data(), begun_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!writable_ && QAbstractEventDispatcher::instance()) {
                writable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
                QObject::connect(writable_.get(), &QSocketNotifier::activated,
                                 [this] { writePending(); });
            }
            if (writable_) writable_->setEnabled(true);
            return;
        }
        if (n <= 0) return checkLost();
        begun_.erase(0, static_cast<std::size_t>(n));
    }
    if (writable_) writable_->setEnabled(false);
}

void SwayBindingGuard::end(char kind) {
    if (!running()) return;
    writable_.reset();
    readable_.reset();
    // What waits goes first, so the guard ends on a whole frame; the socket
    // blocks from here: this is the end of the guard, not a key.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    const std::string last = begun_ + next_ + frame(kind, {});
    begun_.clear();
    next_.clear();
    pollfd out{fd_, POLLOUT, 0};
    if (::poll(&out, 1, kReapWaitMs) > 0)
        (void)!::send(fd_, last.data(), last.size(), MSG_NOSIGNAL);
    ::close(fd_);
    fd_ = -1;
    fired_ = pid_;
    pid_ = -1;
}

bool SwayBindingGuard::reap(int waitMs) {
    if (fired_ <= 0) return true;
    for (int waited = 0;; waited += 5) {
        if (::waitpid(fired_, nullptr, WNOHANG) != 0) {
            fired_ = -1;
            return true;
        }
        if (waited >= waitMs) break;
        ++waits_;
        timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
    if (waitMs == 0) return false;
    ::kill(fired_, SIGKILL);
    ::waitpid(fired_, nullptr, 0);
    fired_ = -1;
    return true;
}

void SwayBindingGuard::reapLater() {
    if (!QAbstractEventDispatcher::instance()) return;
    QTimer::singleShot(50, [this, token = std::weak_ptr<int>(token_)] {
        if (token.expired() || reap(0)) return;
        reapLater();
    });
}

void SwayBindingGuard::dismiss() {
    end(kDismiss);
    reap(kReapWaitMs);
}

void SwayBindingGuard::fire() {
    end(kFire);
    reapLater();
}

void SwayBindingGuard::checkLost() {
    if (!running()) return;
    // The guard writes nothing: its end readable means it has closed.
    pollfd in{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&in, 1, 0) <= 0 || !(in.revents & (POLLIN | POLLHUP | POLLRDHUP | POLLERR))) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    forget();
    if (onLost_) onLost_();
}

void SwayBindingGuard::forget() {
    writable_.reset();
    readable_.reset();
    ::close(fd_);
    fd_ = -1;
    pid_ = -1;
    begun_.clear();
    next_.clear();
}

}  // namespace winhop::linux_host
