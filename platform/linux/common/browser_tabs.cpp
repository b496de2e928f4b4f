/*
 * Joins the accessibility bus, the tab cache, the frame watch and the Chromium advice, and runs
 * the advice on a timer for a limited spell after each new bus connection. start() sets the clock
 * going before the bus, because a change told by the cache leads to busMayHaveChanged(), which
 * reads that clock. The timer stops itself once the advice is given or the spell is over.
 */
#include "platform/linux/common/browser_tabs.h"

namespace winhop::linux_host {
namespace {

constexpr int kAdviseEveryMs = 1000;
// Long enough for a Chromium to come onto the bus and the advice's grace.
constexpr qint64 kAdviseForMs = ChromiumAdvice::kGraceMs + 3 * kAdviseEveryMs;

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
    // The cache tells every change, its (re)connection to the bus among them.
    cache_.setChangeListener([this] { busMayHaveChanged(); });
    advise_.setInterval(kAdviseEveryMs);
    QObject::connect(&advise_, &QTimer::timeout, [this] { adviseNowAndThen(); });
}

void BrowserTabs::start() {
    clock_.start();
    bus_.start();
}

void BrowserTabs::busMayHaveChanged() {
    const auto connection = bus_.connection();
    // The connection's name tells a new connection from an ordinary cache change, which would
    // otherwise prolong the spell each time.
    if (!connection || connection->name() == advisedFor_ || chromium_.said()) return;
    advisedFor_ = connection->name();
    connectedAt_ = clock_.elapsed();
    advise_.start();
}

void BrowserTabs::adviseNowAndThen() {
    chromium_.check(bus_.connected(), clock_.elapsed());
    // The spell lasts 5000 + 3 * 1000 = 8000 ms, so a Chromium first seen off the bus after 1000
    // ms can still outlast its grace.
    if (chromium_.said() || clock_.elapsed() - connectedAt_ > kAdviseForMs) advise_.stop();
}

}  // namespace winhop::linux_host
