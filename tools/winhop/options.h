#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/common/host_log.h"

namespace winhop::cli {

// What the command line asks winhop to do.
struct Options {
    enum class Action { Run, Help, Version, CheckConfig, Autostart, SetupGnome };
    Action action = Action::Run;
    int readyFd = -1;  // -1: none asked for
    linux_host::HostLog::Level level = linux_host::HostLog::Level::Normal;
    bool autostartOn = false;  // for Action::Autostart
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line, without the program's name; empty when fine
};

// The arguments after the program's name. Options take their value as
// "--name=VALUE" or as the next argument.
ParsedOptions parseOptions(const std::vector<std::string>& arguments);

// Why `fd` cannot take the ready line (it is not an open descriptor of this
// process), or none. Asked before winhop opens anything of its own, so that
// the line can never go to a descriptor winhop itself opened.
std::optional<std::string> readyFdProblem(int fd);

extern const char* const kUsage;

}  // namespace winhop::cli
