#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// Says once that Chromium must be restarted for its tabs to be bound: a
// Chromium started before accessibility was on never comes onto the
// accessibility bus (Firefox comes as soon as it is turned on), so its
// windows have no strip to bind a tab in, and nothing else would tell the
// person why.
class ChromiumAdvice {
public:
    // How long a Chromium window may be without its application on the bus
    // (while the bus is there) before it is taken to have started too early:
    // one started after accessibility came on is on the bus within a second.
    static constexpr std::int64_t kGraceMs = 5000;

    using ProcessName = std::function<std::optional<std::string>(Pid)>;
    using OnBus = std::function<bool(Pid)>;
    using Say = std::function<void(const std::string&)>;
    ChromiumAdvice(const WindowTable& windows, ProcessName name, OnBus onBus, Say say);

    // Looks at the windows; `busThere` while the accessibility bus is
    // connected (without it no application is on it). `nowMs` any steady clock.
    void check(bool busThere, std::int64_t nowMs);
    bool said() const { return said_; }

    // Chromium's command names: Debian's chromium, Google's chrome.
    static bool isChromium(const std::string& processName);

private:
    const WindowTable& windows_;
    ProcessName name_;
    OnBus onBus_;
    Say say_;
    bool said_ = false;
    std::unordered_map<Pid, bool> chromium_;         // judged once per process
    std::unordered_map<Pid, std::int64_t> offBus_;  // a Chromium off the bus, since
};

}  // namespace winhop::linux_host
