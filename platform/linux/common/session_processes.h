#pragma once

#include <string>
#include <vector>

#include "platform/linux/common/desktop_session.h"
#include "platform/linux/common/proc_table.h"
#include "platform/linux/common/window_table.h"
#include "window_access/processes.h"

namespace winhop::linux_host {

// The process service. The system's list is that of the person's desktop
// session (the processes of this user started in it), and of those only the
// ones that started no later than this process. A process is named by its
// ID: {0, pid}.
class SessionProcesses : public Processes {
public:
    SessionProcesses(ProcTable& table, WindowActions& actions, const WindowTable& windows,
                     DesktopSession session);

    std::optional<ProcessSerialNumber> nextProcess(ProcessSerialNumber previous) override;
    std::optional<std::u16string> copyProcessName(ProcessSerialNumber process) override;
    std::optional<ProcessSerialNumber> processForPid(Pid pid) override;
    // Activates the process's front window: the one we last activated when it
    // is the process's, else its topmost in the window table.
    bool setFrontProcessFrontWindowOnly(ProcessSerialNumber process) override;

private:
    ProcTable& table_;
    WindowActions& actions_;
    const WindowTable& windows_;
    DesktopSession session_;
    Pid self_;
    // Taken when a walk starts, so that a walk reads /proc once.
    std::vector<Pid> walk_;
};

}  // namespace winhop::linux_host
