/*
 * Goes through the processes that own windows, judges each by its name and measures how long a
 * Chromium stays off the accessibility bus; the first to use up its grace is reported, and check()
 * does nothing from then on. Verdicts and start times are kept by pid between calls, so the wait
 * is noticed only if check() is called repeatedly.
 */
#include "platform/linux/common/chromium_advice.h"

#include <unordered_set>

namespace winhop::linux_host {

ChromiumAdvice::ChromiumAdvice(const WindowTable& windows, ProcessName name, OnBus onBus, Say say)
    : windows_(windows), name_(std::move(name)), onBus_(std::move(onBus)), say_(std::move(say)) {}

bool ChromiumAdvice::isChromium(const std::string& processName) {
    return processName == "chromium" || processName == "chrome";
}

void ChromiumAdvice::check(bool busThere, std::int64_t nowMs) {
    if (said_) return;
    // Being absent while the bus is down proves nothing: the start times are dropped, and the
    // grace begins anew when the bus is back.
    if (!busThere) {
        offBus_.clear();
        return;
    }
    std::unordered_set<Pid> present;
    for (WindowId window : windows_.clients()) {
        const WindowOwner* owner = windows_.owner(window);
        if (!owner || !owner->pid) continue;
        const Pid pid = *owner->pid;
        present.insert(pid);
        auto judged = chromium_.find(pid);
        if (judged == chromium_.end()) {
            const auto name = name_(pid);
            if (!name) continue;  // it is ending: nothing to advise
            judged = chromium_.emplace(pid, isChromium(*name)).first;
        }
        if (!judged->second) continue;
        if (onBus_(pid)) {
            offBus_.erase(pid);
            continue;
        }
        // emplace() leaves an existing entry alone, so this is the time of the first sighting: a
        // pid first seen at 1000 is passed over at 5900 (4900 < 5000) and reported at 6000.
        const std::int64_t since = offBus_.emplace(pid, nowMs).first->second;
        if (nowMs - since < kGraceMs) continue;
        said_ = true;
        say_("Chromium (pid " + std::to_string(pid) +
             ") is not on the accessibility bus: it was started before accessibility was on, "
             "and its tabs cannot be bound until Chromium is restarted");
        return;
    }
    // A pid given to another process later is judged again.
    for (auto it = chromium_.begin(); it != chromium_.end();)
        it = present.count(it->first) ? std::next(it) : chromium_.erase(it);
    for (auto it = offBus_.begin(); it != offBus_.end();)
        it = present.count(it->first) ? std::next(it) : offBus_.erase(it);
}

}  // namespace winhop::linux_host
