/*
 * Answers questions about the session's processes from the process table and brings a process's
 * window forward through the window actions. A walk starts with the zero serial number, which
 * takes a fresh list into walk_; later calls step through that list by pid. The other methods do
 * not use walk_, so they also work for a pid outside it.
 */
#include "platform/linux/common/session_processes.h"

#include <unistd.h>

#include <algorithm>

#include "text/utf.h"

namespace winhop::linux_host {
namespace {

std::optional<Pid> pidOf(ProcessSerialNumber process) {
    // The upper limit is the largest 32-bit signed value, so the cast cannot turn a large serial
    // number into a negative pid.
    if (process.high != 0 || process.low == 0 || process.low > 0x7FFFFFFF) return std::nullopt;
    return static_cast<Pid>(process.low);
}

ProcessSerialNumber serialOf(Pid pid) { return {0, static_cast<std::uint32_t>(pid)}; }

}  // namespace

// The two tables and the actions are held by reference and must outlive this object.
SessionProcesses::SessionProcesses(ProcTable& table, WindowActions& actions,
                                   const WindowTable& windows, DesktopSession session)
    : table_(table),
      actions_(actions),
      windows_(windows),
      session_(std::move(session)),
      self_(static_cast<Pid>(::getpid())) {}

std::optional<ProcessSerialNumber> SessionProcesses::nextProcess(ProcessSerialNumber previous) {
    if (previous == ProcessSerialNumber{}) {
        // Only those already there when we started: of two copies started at
        // the same moment the older one then counts itself alone and stays,
        // while the newer one still sees it and gives way.
        walk_ = startedNoLaterThan(table_, sessionPids(table_, session_), self_);
        if (walk_.empty()) return std::nullopt;
        return serialOf(walk_.front());
    }
    const auto pid = pidOf(previous);
    if (!pid) return std::nullopt;
    // Searches by value, which needs walk_ in ascending order. With 120, 450, 900 in the list, 450
    // leads to 900, and so does 500, which is not in it.
    const auto next = std::upper_bound(walk_.begin(), walk_.end(), *pid);
    if (next == walk_.end()) return std::nullopt;
    return serialOf(*next);
}

std::optional<std::u16string> SessionProcesses::copyProcessName(ProcessSerialNumber process) {
    const auto pid = pidOf(process);
    if (!pid) return std::nullopt;
    const auto name = table_.name(*pid);
    if (!name) return std::nullopt;
    return utf16FromUtf8(*name);
}

std::optional<ProcessSerialNumber> SessionProcesses::processForPid(Pid pid) {
    if (!table_.exists(pid)) return std::nullopt;
    return serialOf(pid);
}

bool SessionProcesses::setFrontProcessFrontWindowOnly(ProcessSerialNumber process) {
    const auto pid = pidOf(process);
    if (!pid || !table_.exists(*pid)) return false;
    auto ownedBy = [&](WindowId window) {
        const WindowOwner* owner = windows_.owner(window);
        return owner && owner->pid == *pid;
    };
    // The last activated window is tried first, but it may belong to another process or have no
    // owner in the table any more, hence the ownership check.
    const WindowId last = actions_.lastActivated();
    if (last != kNoWindow && ownedBy(last)) {
        actions_.activate(last);
        return true;
    }
    const auto clients = windows_.clientsBottomToTop();
    // The list runs from bottom to top, so it is read backwards: if the process owns the first two
    // of three windows, the second is activated. True means that activation was asked for, not
    // that it was seen to happen.
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
        if (ownedBy(*it)) {
            actions_.activate(*it);
            return true;
        }
    }
    return false;
}

}  // namespace winhop::linux_host
