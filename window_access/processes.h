#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "window_access/accessibility.h"

namespace winhop {

// Names one process of the system's list; both halves zero means "no process".
struct ProcessSerialNumber {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    friend bool operator==(const ProcessSerialNumber&, const ProcessSerialNumber&) = default;
};

class Processes {
public:
    virtual ~Processes() = default;

    // The process after `previous` in the system's list ({0, 0} asks for the
    // first); none at the end of the list.
    virtual std::optional<ProcessSerialNumber> nextProcess(ProcessSerialNumber previous) = 0;
    virtual std::optional<std::u16string> copyProcessName(ProcessSerialNumber process) = 0;
    virtual std::optional<ProcessSerialNumber> processForPid(Pid pid) = 0;
    // Makes the process the active application with only its front window
    // brought forward.
    virtual bool setFrontProcessFrontWindowOnly(ProcessSerialNumber process) = 0;
};

}  // namespace winhop
