/*
 * Looks up processes in /proc and picks numbers, names and variables out of its text. The free
 * functions parse text already in memory; the ProcTable methods build a path, read or stat it, and
 * hand content that needs parsing to them. A process can end between two calls, so a failed open,
 * read or stat gives an empty or false result rather than an exception. Nothing is cached, so two
 * calls about one pid may see different states.
 */
#include "platform/linux/common/proc_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>

namespace winhop::linux_host {
namespace {

// With plain reads: a file of a process that ends meanwhile fails to read
// (ESRCH), which a std::ifstream read through its buffer throws for.
std::optional<std::string> readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char chunk[4096];
    for (;;) {
        // The size is not asked for first, since /proc files commonly report zero; reading goes on
        // until read returns 0. A read interrupted by a signal (EINTR) is simply tried again.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            content.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

struct DisplayName {
    std::string_view host;
    std::string_view number;
};

// The last colon splits host from number, and what follows the first dot after it is dropped:
// "localhost:10.0" gives "localhost" and "10". The views point into `name`, so the result must not
// outlive it.
std::optional<DisplayName> parseDisplay(std::string_view name) {
    const auto colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = name.substr(0, colon);
    std::string_view rest = name.substr(colon + 1);
    rest = rest.substr(0, rest.find('.'));
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (host == "unix") host = {};
    return DisplayName{host, rest};
}

}  // namespace

std::optional<Pid> pidFromEntryName(std::string_view name) {
    if (name.empty() || name.front() == '0') return std::nullopt;
    Pid pid = 0;
    // A number too large for Pid comes back as an error, and the end check refuses trailing
    // characters. "-5" does parse, which is why the sign is tested as well.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

std::optional<std::string> environmentValue(std::string_view block, std::string_view variable) {
    while (!block.empty()) {
        const auto end = block.find('\0');
        const std::string_view entry = block.substr(0, end);
        // The '=' test keeps longer names from matching: a search for HOME passes over HOMEPAGE=x.
        // The size test comes first so that the index lies inside the entry. "HOME=" gives an
        // empty string, not none.
        if (entry.size() > variable.size() && entry.substr(0, variable.size()) == variable &&
            entry[variable.size()] == '=')
            return std::string(entry.substr(variable.size() + 1));
        if (end == std::string_view::npos) break;
        block.remove_prefix(end + 1);
    }
    return std::nullopt;
}

bool sameDisplay(std::string_view a, std::string_view b) {
    const auto left = parseDisplay(a);
    const auto right = parseDisplay(b);
    // Names that do not parse are equal only as identical text. Parsed ones compare host and
    // number, so ":0" matches "unix:0.1" but not "localhost:0".
    if (!left || !right) return a == b;
    return left->host == right->host && left->number == right->number;
}

std::optional<unsigned long long> startTimeFromStat(std::string_view stat) {
    // The last ')' ends the command name: in "42 (a) b) S 1" the rest starts at " S 1". The 19
    // turns below each skip one field, 3 to 21, and leave the blank before field 22.
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    // After the name: state is field 3, starttime field 22.
    for (int field = 3; field < 22; ++field) {
        const auto blank = rest.find_first_not_of(' ');
        if (blank == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(blank);
        const auto end = rest.find(' ');
        if (end == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(end);
    }
    // When only blanks are left the search gives npos; min cuts that to the length, and from_chars
    // then fails on empty text.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    unsigned long long ticks = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), ticks);
    if (error != std::errc() || (end != rest.data() + rest.size() && *end != ' ' && *end != '\n'))
        return std::nullopt;
    return ticks;
}

std::vector<Pid> startedNoLaterThan(const ProcTable& table, const std::vector<Pid>& pids, Pid self) {
    const auto mine = table.startTime(self);
    if (!mine) return pids;
    std::vector<Pid> out;
    for (Pid pid : pids) {
        const auto theirs = table.startTime(pid);
        // With self 500 started at tick 9000, pid 400 from tick 9000 stays, 600 from 9000 goes,
        // and 700 from 8999 stays. The order of `pids` is kept.
        if (theirs && (*theirs < *mine || (*theirs == *mine && pid <= self))) out.push_back(pid);
    }
    return out;
}

std::string ProcTable::path(Pid pid, std::string_view entry) const {
    std::string p = root_ + "/" + std::to_string(pid);
    if (!entry.empty()) (p += "/") += entry;
    return p;
}

std::vector<Pid> ProcTable::pids() const {
    std::vector<Pid> out;
    std::error_code error;
    // With the error_code forms a directory that cannot be opened or a failed step ends the loop
    // without throwing, and the pids gathered so far are returned.
    for (std::filesystem::directory_iterator it(root_, error), end; !error && it != end;
         it.increment(error)) {
        if (auto pid = pidFromEntryName(it->path().filename().native())) out.push_back(*pid);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool ProcTable::exists(Pid pid) const {
    struct stat info {};
    return pid > 0 && ::stat(path(pid).c_str(), &info) == 0;
}

std::optional<std::string> ProcTable::name(Pid pid) const {
    if (pid <= 0) return std::nullopt;
    auto comm = readFile(path(pid, "comm"));
    if (!comm) return std::nullopt;
    if (!comm->empty() && comm->back() == '\n') comm->pop_back();
    return comm;
}

std::optional<unsigned> ProcTable::owner(Pid pid) const {
    struct stat info {};
    if (pid <= 0 || ::stat(path(pid).c_str(), &info) != 0) return std::nullopt;
    return info.st_uid;
}

std::optional<unsigned long long> ProcTable::startTime(Pid pid) const {
    if (pid <= 0) return std::nullopt;
    const auto stat = readFile(path(pid, "stat"));
    if (!stat) return std::nullopt;
    return startTimeFromStat(*stat);
}

std::optional<std::string> ProcTable::environment(Pid pid, std::string_view variable) const {
    if (pid <= 0) return std::nullopt;
    auto block = readFile(path(pid, "environ"));
    if (!block) return std::nullopt;
    return environmentValue(*block, variable);
}

}  // namespace winhop::linux_host
