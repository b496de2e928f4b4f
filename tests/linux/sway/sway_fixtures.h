#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace winhop::linux_host::testing {

// A file from fixtures/, captured from a headless sway 1.7.
inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(WINHOP_SWAY_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixture of one JSON message a line (events as `swaymsg -m` printed them).
inline std::vector<std::string> fixtureLines(const std::string& name) {
    std::istringstream in(fixture(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace winhop::linux_host::testing
