#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

namespace winhop::linux_host {

// What winhop tells the person on stderr, and how much of it. The composition
// root makes one from the command line and hands it by reference to whatever
// has something to say; nothing else writes to stderr.
struct HostLog {
    enum class Level { Quiet, Normal, Verbose };
    Level level = Level::Normal;
    std::FILE* out = stderr;

    // Something went wrong or will not work as the person expects: always said.
    void warn(std::string_view line) const { write(line); }
    // The same, said only the first time: for what two paths may find out
    // (the X server gone, seen by Qt's connection and by ours).
    void warnOnce(std::string_view line) const {
        if (saidOnce.insert(std::string(line)).second) write(line);
    }
    // What the person should know once (winhop is ready, a setting read as
    // another): not with --quiet.
    void note(std::string_view line) const {
        if (level != Level::Quiet) write(line);
    }
    // Every grab, bind, switch and command: only with --verbose.
    void detail(std::string_view line) const {
        if (level == Level::Verbose) write(line);
    }
    bool verbose() const { return level == Level::Verbose; }

    // The lines warnOnce() has said.
    mutable std::set<std::string> saidOnce{};

private:
    // One line, prefixed with the program's name, flushed at once.
    void write(std::string_view line) const {
        if (!out) return;
        std::fprintf(out, "winhop: %.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(out);
    }
};

}  // namespace winhop::linux_host
