#include "platform/linux/common/browser_tabs.h"

namespace winhop::linux_host {
namespace {

constexpr int kAdviseEveryMs = 1000;

}  // namespace

BrowserTabs::BrowserTabs(QDBusConnection session, const WindowTable& windows, const HostLog& log)
    : log_(log),
      bus_(std::move(session), [this](std::string line) { log_.warn(line); }),
      cache_(bus_, [this](std::string line) { log_.warn(line); }),
      source_(cache_),
      frames_(windows, source_),
      chromium_(
          windows, [this](Pid pid) { return processes_.name(pid); },
          [this](Pid pid) { return cache_.hasApplication(pid); },
          [this](const std::string& line) { log_.warn(line); }) {
    bus_.setNote([this](std::string line) { log_.note(line); });
    advise_.setInterval(kAdviseEveryMs);
    QObject::connect(&advise_, &QTimer::timeout, [this] { adviseNowAndThen(); });
}

void BrowserTabs::start() {
    clock_.start();
    bus_.start();
    advise_.start();
}

void BrowserTabs::adviseNowAndThen() {
    chromium_.check(bus_.connected(), clock_.elapsed());
    if (chromium_.said()) advise_.stop();
}

}  // namespace winhop::linux_host
