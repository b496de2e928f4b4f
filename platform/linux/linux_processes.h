#pragma once

#include <string>
#include <vector>

#include "platform/linux/desktop_mirror.h"
#include "platform/linux/proc_table.h"
#include "platform/linux/x_windows.h"
#include "window_access/processes.h"

namespace winhop::linux_host {

// The process service. The system's list is that of the person's desktop
// session: the processes of this user started on this X display, as the
// Process Manager lists only those of the login session, and of those only the
// ones that started no later than this process. A process is named
// by its ID: {0, pid}.
class LinuxProcesses : public Processes {
public:
    LinuxProcesses(ProcTable& table, XWindows& windows, const DesktopMirror& mirror,
                   std::string display, unsigned user);

    std::optional<ProcessSerialNumber> nextProcess(ProcessSerialNumber previous) override;
    std::optional<std::u16string> copyProcessName(ProcessSerialNumber process) override;
    std::optional<ProcessSerialNumber> processForPid(Pid pid) override;
    // Activates the process's front window: the one we last activated when it
    // is the process's, else its topmost in the mirror.
    bool setFrontProcessFrontWindowOnly(ProcessSerialNumber process) override;

private:
    ProcTable& table_;
    XWindows& windows_;
    const DesktopMirror& mirror_;
    std::string display_;
    unsigned user_;
    Pid self_;
    // Taken when a walk starts, so that a walk reads /proc once.
    std::vector<Pid> walk_;
};

}  // namespace winhop::linux_host
