// The AT-SPI tab service on the live desktop, driven line by line from
// stdin so that one service serves a whole browser suite. The test script
// reads the window facts from X (pid, box, title) and passes them in; the
// probe itself knows nothing of X. Each command answers one line on stdout:
//
//   wait-strip PID MS            "strip MS_TAKEN" once the pid has a tab strip, else "timeout"
//   bind NAME PID X Y W H TITLE  the selected tab, kept as NAME: "tab INDEX/COUNT X Y W H"
//   alive NAME                   "alive yes" or "alive no"
//   wait-alive NAME yes|no MS    "alive yes|no MS_TAKEN" once it is so, else "timeout"
//   extents NAME                 "extents X Y W H" or "extents none"
//   select NAME MS               selects it, then "selected MS_TAKEN" once the browser's
//                                event has come, else "timeout"
//   select-index NAME I MS       the same for the I-th tab (from 0) of NAME's strip
//   moved PID X Y W H TITLE      tells the service the window moved (its frame is read again)
//   wait-selected NAME MS        "selected MS_TAKEN" once NAME is the selected tab again
//   index NAME                   "index I/COUNT", "index dead"
//   bench-lookups NAME N         N lookups from the cache: "lookups median_us p99_us max_us"
//   bench-select NAME N MS       N selections, alternating NAME's tab and the next one:
//                                "selections median_ms p90_ms max_ms got/N"
//   stall                        "stall MS": the loop's longest stall since the last "stall"
//   apps                         what the cache holds, on one line
//   warnings                     "warnings N" then each line said, indented
//   quit
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/linux/common/atspi/atspi_bus.h"
#include "platform/linux/common/atspi/tab_cache.h"

using namespace winhop::linux_host;
using winhop::Pid;
using namespace winhop::linux_host::atspi;

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string boxText(const std::optional<Box>& box) {
    if (!box) return "none";
    return std::to_string(box->x) + " " + std::to_string(box->y) + " " + std::to_string(box->width) +
           " " + std::to_string(box->height);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

struct Wait {
    std::function<bool()> done;
    std::function<void(double)> success;
    std::function<void()> timeout;
    QElapsedTimer began;
    int limitMs = 0;
};

class Probe {
public:
    Probe()
        : bus_(QDBusConnection::sessionBus(), [this](std::string line) { warned(line); }),
          cache_(bus_, [this](std::string line) { warned(line); }) {
        cache_.setChangeListener([this] { check(); });
        QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
        poll_.start(10);
        // The loop's stalls: a 5 ms timer that comes late says how late.
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const double since = static_cast<double>(sinceTick_.nsecsElapsed()) / 1e6;
            sinceTick_.restart();
            longestStall_ = std::max(longestStall_, since - 5.0);
        });
        sinceTick_.start();
        tick_.start(5);
        stdin_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(stdin_, &QSocketNotifier::activated, [this] { readInput(); });
        bus_.start();
    }

private:
    void warned(const std::string& line) {
        warnings_.push_back(line);
        std::fprintf(stderr, "tab_probe: %s\n", line.c_str());
    }

    void readInput() {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // Every command read is still run; then the end of input quits.
            delete stdin_;
            stdin_ = nullptr;
            queue_.push_back("quit");
            next();
            return;
        }
        input_.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = input_.find('\n')) != std::string::npos) {
            const std::string line = input_.substr(0, end);
            input_.erase(0, end + 1);
            queue_.push_back(line);
        }
        next();
    }

    // One command at a time: a waiting one holds the rest back.
    void next() {
        while (!wait_ && !queue_.empty()) {
            const std::string line = queue_.front();
            queue_.erase(queue_.begin());
            run(line);
        }
    }

    void waitFor(std::function<bool()> done, int limitMs, std::function<void(double)> success,
                 std::function<void()> timeout = [] { say("timeout"); }) {
        auto wait = std::make_unique<Wait>();
        wait->done = std::move(done);
        wait->success = std::move(success);
        wait->timeout = std::move(timeout);
        wait->limitMs = limitMs;
        wait->began.start();
        wait_ = std::move(wait);
        check();
    }

    void check() {
        if (!wait_) return;
        const double ms = static_cast<double>(wait_->began.nsecsElapsed()) / 1e6;
        if (wait_->done()) {
            auto finished = std::move(wait_);
            finished->success(ms);
        } else if (ms > wait_->limitMs) {
            auto finished = std::move(wait_);
            finished->timeout();
        } else {
            return;
        }
        QTimer::singleShot(0, [this] { next(); });
    }

    bool isSelected(const TabRef& tab) const {
        const auto current = cache_.model().currentPath(tab);
        for (const auto& [bus, app] : cache_.model().applications()) {
            if (bus != tab.bus) continue;
            for (const Frame& f : app.frames)
                if (f.path == tab.frame && f.strip && current) return f.strip->selected == *current;
        }
        return false;
    }

    // The strip of a bound tab, as the cache has it.
    const TabStrip* stripOf(const TabRef& tab) const {
        for (const auto& [bus, app] : cache_.model().applications())
            if (bus == tab.bus)
                for (const Frame& f : app.frames)
                    if (f.path == tab.frame && f.strip) return &*f.strip;
        return nullptr;
    }

    std::string indexText(const TabRef& tab) const {
        const TabStrip* strip = stripOf(tab);
        const auto current = cache_.model().currentPath(tab);
        if (!strip || !current) return "dead";
        const auto at = std::find(strip->tabs.begin(), strip->tabs.end(), *current);
        if (at == strip->tabs.end()) return "dead";
        return std::to_string(at - strip->tabs.begin()) + "/" + std::to_string(strip->tabs.size());
    }

    // The I-th tab of the strip NAME's tab is in, as a handle.
    std::optional<TabRef> nthTab(const TabRef& tab, std::size_t index) const {
        const TabStrip* strip = stripOf(tab);
        if (!strip || index >= strip->tabs.size()) return std::nullopt;
        TabRef other = tab;
        other.tab = strip->tabs[index];
        other.panel.clear();
        other.lease.reset();
        return other;
    }

    void selectAndWait(const TabRef& tab, int limitMs) {
        cache_.select(tab);
        waitFor([this, tab] { return isSelected(tab); }, limitMs,
                [](double ms) { say("selected " + std::to_string(ms)); });
    }

    void run(const std::string& line) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "wait-strip") {
            Pid pid = 0;
            int ms = 0;
            in >> pid >> ms;
            waitFor([this, pid] { return cache_.hasTabStrip(pid); }, ms,
                    [](double taken) { say("strip " + std::to_string(taken)); });
        } else if (command == "bind") {
            std::string name;
            Pid pid = 0;
            Box box;
            FrameHint hint;
            in >> name >> pid >> box.x >> box.y >> box.width >> box.height;
            std::getline(in >> std::ws, hint.title);
            hint.box = box;
            const auto tab = cache_.selectedTab(pid, hint);
            if (!tab) return say("tab none");
            tabs_[name] = *tab;
            say("tab " + indexText(*tab) + " " + boxText(cache_.tabExtents(*tab)));
        } else if (command == "moved") {
            Pid pid = 0;
            Box box;
            FrameHint hint;
            in >> pid >> box.x >> box.y >> box.width >> box.height;
            std::getline(in >> std::ws, hint.title);
            hint.box = box;
            cache_.frameMoved(pid, hint);
            say("moved");
        } else if (command == "alive") {
            say(std::string("alive ") + (named(in) && cache_.alive(*named_) ? "yes" : "no"));
        } else if (command == "wait-alive") {
            std::string want;
            int ms = 0;
            if (!named(in)) return say("unknown tab");
            in >> want >> ms;
            const TabRef tab = *named_;
            const bool yes = want == "yes";
            waitFor([this, tab, yes] { return cache_.alive(tab) == yes; }, ms,
                    [want](double taken) { say("alive " + want + " " + std::to_string(taken)); });
        } else if (command == "extents") {
            say("extents " + (named(in) ? boxText(cache_.tabExtents(*named_)) : "none"));
        } else if (command == "index") {
            say("index " + (named(in) ? indexText(*named_) : "dead"));
        } else if (command == "select") {
            int ms = 0;
            if (!named(in)) return say("unknown tab");
            in >> ms;
            selectAndWait(*named_, ms);
        } else if (command == "select-index") {
            std::size_t index = 0;
            int ms = 0;
            if (!named(in)) return say("unknown tab");
            in >> index >> ms;
            const auto other = nthTab(*named_, index);
            if (!other) return say("no such tab");
            selectAndWait(*other, ms);
        } else if (command == "wait-selected") {
            int ms = 0;
            if (!named(in)) return say("unknown tab");
            in >> ms;
            const TabRef tab = *named_;
            waitFor([this, tab] { return isSelected(tab); }, ms,
                    [](double taken) { say("selected " + std::to_string(taken)); });
        } else if (command == "bench-lookups") {
            int n = 0;
            if (!named(in)) return say("unknown tab");
            in >> n;
            benchLookups(*named_, n);
        } else if (command == "bench-select") {
            int n = 0, ms = 0;
            if (!named(in)) return say("unknown tab");
            in >> n >> ms;
            benchSelect(*named_, n, ms);
        } else if (command == "stall") {
            say("stall " + std::to_string(longestStall_));
            longestStall_ = 0;
        } else if (command == "apps") {
            std::string text = "apps";
            for (const auto& [bus, a] : cache_.model().applications()) {
                text += " " + bus + "(pid " + (a.pid ? std::to_string(*a.pid) : "?") + ":";
                for (const Frame& f : a.frames)
                    text += " [" + f.name + " " + boxText(f.box) +
                            (f.strip ? " strip " + std::to_string(f.strip->tabs.size()) : "") + "]";
                text += ")";
            }
            say(text);
        } else if (command == "warnings") {
            say("warnings " + std::to_string(warnings_.size()));
            for (const std::string& w : warnings_) say("  " + w);
        } else if (command == "quit") {
            QCoreApplication::quit();
        } else {
            say("unknown command");
        }
    }

    bool named(std::istringstream& in) {
        std::string name;
        in >> name;
        auto found = tabs_.find(name);
        named_ = found == tabs_.end() ? nullptr : &found->second;
        return named_ != nullptr;
    }

    // What a key costs: the selected tab of a window and its box, from the
    // cache.
    void benchLookups(const TabRef& tab, int n) {
        const Application* app = cache_.model().applications().count(tab.bus)
                                     ? &cache_.model().applications().at(tab.bus)
                                     : nullptr;
        if (!app || !app->pid) return say("lookups none");
        FrameHint hint;
        for (const Frame& f : app->frames)
            if (f.path == tab.frame) hint = {tab.window, f.box, f.name};
        std::vector<double> us;
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            t.start();
            const auto found = cache_.selectedTab(*app->pid, hint);
            if (found) (void)cache_.tabExtents(*found);
            us.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        }
        say("lookups " + std::to_string(percentile(us, 0.5)) + " " +
            std::to_string(percentile(us, 0.99)) + " " + std::to_string(percentile(us, 1.0)));
    }

    // A selection until the browser's "selected" event has updated the cache.
    void benchSelect(const TabRef& tab, int n, int limitMs) {
        const TabStrip* strip = stripOf(tab);
        const auto current = cache_.model().currentPath(tab);
        if (!strip || !current || strip->tabs.size() < 2) return say("selections none");
        const auto at = std::find(strip->tabs.begin(), strip->tabs.end(), *current);
        const std::size_t index = static_cast<std::size_t>(at - strip->tabs.begin());
        const auto other = nthTab(tab, (index + 1) % strip->tabs.size());
        auto times = std::make_shared<std::vector<double>>();
        auto step = std::make_shared<std::function<void(int)>>();
        *step = [this, tab, other = *other, n, limitMs, times, step](int i) {
            if (i == n) {
                const int got = static_cast<int>(times->size());
                say("selections " + std::to_string(percentile(*times, 0.5)) + " " +
                    std::to_string(percentile(*times, 0.9)) + " " +
                    std::to_string(percentile(*times, 1.0)) + " " + std::to_string(got) + "/" +
                    std::to_string(n));
                QTimer::singleShot(0, [step] { *step = nullptr; });  // ends the cycle of captures
                return;
            }
            const TabRef target = i % 2 == 0 ? other : tab;
            cache_.select(target);
            // A lost event is a miss, not the end of the run.
            waitFor([this, target] { return isSelected(target); }, limitMs,
                    [times, step, i](double ms) {
                        times->push_back(ms);
                        (*step)(i + 1);
                    },
                    [step, i] { (*step)(i + 1); });
        };
        (*step)(0);
    }

    AtspiBus bus_;
    TabCache cache_;
    QTimer poll_;
    QTimer tick_;
    QElapsedTimer sinceTick_;
    double longestStall_ = 0;
    QSocketNotifier* stdin_ = nullptr;
    std::string input_;
    std::vector<std::string> queue_;
    std::unique_ptr<Wait> wait_;
    std::map<std::string, TabRef> tabs_;
    TabRef* named_ = nullptr;
    std::vector<std::string> warnings_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Probe probe;
    return app.exec();
}
