/*
 * Drives ChromiumAdvice with made-up times and checks when it says that a Chromium is missing from
 * the bus. The fixture's containers play the outside world: process names by pid, the pids on the
 * bus, and the lines said. Each check is told whether the bus is there and what time it is, so no
 * test has to wait for a grace to pass.
 */
#include "platform/linux/common/chromium_advice.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/linux/common/fake_tabs.h"

namespace winhop::test {
namespace {

using linux_host::ChromiumAdvice;
constexpr std::int64_t kGrace = ChromiumAdvice::kGraceMs;

class ChromiumAdviceTest : public ::testing::Test {
protected:
    FakeWindowTable windows;
    std::map<Pid, std::string> names;
    std::set<Pid> onBus;
    std::vector<std::string> said;
    // The callbacks look into the members above at the time of each check, so a test changes the
    // world by editing them in between. They are declared first because the advice must not
    // outlive them.
    ChromiumAdvice advice{windows,
                          [this](Pid pid) -> std::optional<std::string> {
                              auto it = names.find(pid);
                              if (it == names.end()) return std::nullopt;
                              return it->second;
                          },
                          [this](Pid pid) { return onBus.count(pid) > 0; },
                          [this](const std::string& line) { said.push_back(line); }};

    void window(WindowId id, Pid pid, const std::string& name) {
        windows.add(id, pid, {0, 0, 100, 100}, "Window");
        names[pid] = name;
    }
};

TEST_F(ChromiumAdviceTest, AChromiumOffTheBusPastItsGraceIsSaidOnce) {
    window(1, 10, "chromium");
    window(2, 20, "firefox-esr");  // not on the bus either: Firefox comes when focused
    advice.check(true, 0);
    advice.check(true, kGrace - 1);
    EXPECT_TRUE(said.empty());
    advice.check(true, kGrace);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("pid 10"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("restarted"), std::string::npos) << said[0];
    // Another Chromium with its own pid stays unmentioned even long past its grace: the advice is
    // given once, not once per process.
    window(3, 30, "chrome");
    advice.check(true, 10 * kGrace);
    advice.check(true, 20 * kGrace);
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(ChromiumAdviceTest, NothingIsSaidOfAChromiumThatCameOrWhileTheBusIsAway) {
    const struct {
        const char* what;
        bool busThere;
        bool comesOntoTheBus;
        bool quits;
    } cases[] = {
        {"on the bus within its grace", true, true, false},
        {"the bus not there", false, false, false},
        {"quit before its grace ended", true, false, true},
    };
    for (const auto& c : cases) {
        said.clear();
        windows.windows.clear();
        onBus.clear();
        // Each case needs an advice of its own, since times and processes seen in an earlier case
        // would carry over.
        ChromiumAdvice fresh(
            windows, [](Pid) { return std::optional<std::string>("chromium"); },
            [this](Pid pid) { return onBus.count(pid) > 0; },
            [this](const std::string& line) { said.push_back(line); });
        window(1, 10, "chromium");
        fresh.check(c.busThere, 0);
        if (c.comesOntoTheBus) onBus.insert(10);
        if (c.quits) windows.close(1);
        fresh.check(c.busThere, kGrace);
        fresh.check(c.busThere, 2 * kGrace);
        EXPECT_TRUE(said.empty()) << c.what;
    }
}

TEST_F(ChromiumAdviceTest, TheBusGoingAwayStartsTheGraceAgain) {
    window(1, 10, "chromium");
    advice.check(true, 0);
    // Without the bus the time already waited is forgotten. The grace begins again at the next
    // check, at kGrace, so one millisecond before 2 * kGrace is still too early.
    advice.check(false, kGrace - 1);
    advice.check(true, kGrace);
    advice.check(true, 2 * kGrace - 1);
    EXPECT_TRUE(said.empty());
    advice.check(true, 2 * kGrace);
    EXPECT_EQ(said.size(), 1u);
}

}  // namespace
}  // namespace winhop::test
