#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window_access/accessibility.h"

namespace winhop::linux_host {

// Reads the process table of /proc (or of a tree laid out like it, for tests).
// Nothing here fails loudly: a process that ends while it is read is simply
// not there.
class ProcTable {
public:
    explicit ProcTable(std::string root = "/proc") : root_(std::move(root)) {}

    std::vector<Pid> pids() const;  // ascending
    bool exists(Pid pid) const;
    // The command name the kernel keeps (comm), without its line end.
    std::optional<std::string> name(Pid pid) const;
    std::optional<unsigned> owner(Pid pid) const;  // user ID
    // One variable of the environment the process was started with.
    std::optional<std::string> environment(Pid pid, std::string_view variable) const;
    // When the process started, in clock ticks after boot (stat's starttime).
    std::optional<unsigned long long> startTime(Pid pid) const;

private:
    std::string path(Pid pid, std::string_view entry = {}) const;
    std::string root_;
};

// Those of `pids` that started no later than `self`, by start time, the lower
// pid first among processes started in the same tick; `self` is one of them.
// Two copies of a program started at once then do not both see the other:
// the older sees only itself. A process whose start cannot be read has ended
// and is left out; when that of `self` cannot be read, all are kept.
std::vector<Pid> startedNoLaterThan(const ProcTable& table, const std::vector<Pid>& pids, Pid self);

// The starttime field of a /proc/PID/stat line; the command name in it, in
// parentheses, may itself hold blanks and parentheses.
std::optional<unsigned long long> startTimeFromStat(std::string_view stat);

// The process ID a /proc entry name stands for ("1234"); none for others
// ("self", "12a", "0").
std::optional<Pid> pidFromEntryName(std::string_view name);
// The value of `variable` in an environ block (NUL-separated NAME=value).
std::optional<std::string> environmentValue(std::string_view block, std::string_view variable);
// Whether two DISPLAY values name the same X display ("[host]:number[.screen]";
// the screen is ignored, and no host is the same as "unix").
bool sameDisplay(std::string_view a, std::string_view b);

}  // namespace winhop::linux_host
