#include "platform/linux/common/proc_table.h"

#include "platform/linux/common/desktop_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace winhop::linux_host {
namespace {

using namespace std::string_literals;

// A /proc of our own making.
class FakeProc : public ::testing::Test {
protected:
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("winhop-proc-" + std::to_string(::getpid()));
    ProcTable table{root.string()};

    void SetUp() override { std::filesystem::create_directories(root); }
    void TearDown() override { std::filesystem::remove_all(root); }

    void process(const std::string& entry, const std::string& comm, const std::string& environ) {
        const auto dir = root / entry;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "comm") << comm;
        std::ofstream(dir / "environ", std::ios::binary) << environ;
    }
};

TEST_F(FakeProc, ListsNumericEntriesInOrder) {
    for (const char* entry : {"42", "7", "1000", "self", "12a", "007", "0", "-3"})
        std::filesystem::create_directories(root / entry);
    EXPECT_EQ(table.pids(), (std::vector<Pid>{7, 42, 1000}));
    EXPECT_TRUE(table.exists(42));
    EXPECT_FALSE(table.exists(43));
    EXPECT_FALSE(table.exists(0));
    EXPECT_FALSE(table.exists(-1));
}

TEST_F(FakeProc, NamesAreTheCommandNameWithoutItsLineEnd) {
    process("10", "winhop\n", "");
    process("11", "winhop-sim\n", "");
    process("12", "", "");
    process("13", "two\nlines\n", "");
    EXPECT_EQ(table.name(10), "winhop");
    EXPECT_EQ(table.name(11), "winhop-sim");
    EXPECT_EQ(table.name(12), "");
    EXPECT_EQ(table.name(13), "two\nlines");
    EXPECT_EQ(table.name(14), std::nullopt);  // ended meanwhile
}

TEST_F(FakeProc, TheSessionIsThisUsersProcessesOnThisDisplay) {
    process("20", "winhop\n", "HOME=/root\0DISPLAY=:5\0"s);
    process("21", "winhop\n", "DISPLAY=:5.0\0"s);
    process("22", "winhop\n", "DISPLAY=:6\0"s);
    process("23", "sshd\n", "PATH=/bin\0"s);
    process("24", "winhop\n", "XDISPLAY=:5\0"s);
    process("25", "winhop\n", "DISPLAY=unix:5\0"s);
    const unsigned me = static_cast<unsigned>(::getuid());
    EXPECT_EQ(sessionPids(table, DesktopSession::x11(":5", me)), (std::vector<Pid>{20, 21, 25}));
    EXPECT_EQ(sessionPids(table, DesktopSession::x11(":6", me)), (std::vector<Pid>{22}));
    EXPECT_TRUE(sessionPids(table, DesktopSession::x11(":5", me + 1)).empty());
}

// A Wayland session's programs name its compositor's socket, by a name in
// their runtime dir or by its path; without WAYLAND_DISPLAY, wayland-0.
TEST_F(FakeProc, AWaylandSessionIsThisUsersProcessesOnThisCompositor) {
    process("40", "a\n", "XDG_RUNTIME_DIR=/run/user/7\0WAYLAND_DISPLAY=wayland-1\0"s);
    process("41", "b\n", "WAYLAND_DISPLAY=/run/user/7/wayland-1\0"s);
    process("42", "c\n", "XDG_RUNTIME_DIR=/run/user/7/\0WAYLAND_DISPLAY=wayland-1\0DISPLAY=:5\0"s);
    process("43", "d\n", "XDG_RUNTIME_DIR=/run/user/7\0WAYLAND_DISPLAY=wayland-2\0"s);
    process("44", "e\n", "XDG_RUNTIME_DIR=/tmp/other\0WAYLAND_DISPLAY=wayland-1\0"s);
    process("45", "f\n", "XDG_RUNTIME_DIR=/run/user/7\0"s);
    process("46", "g\n", "DISPLAY=:5\0"s);
    const unsigned me = static_cast<unsigned>(::getuid());
    // 41 names the socket by its path but has no runtime dir: a Wayland
    // client needs one, so it is no program of the session.
    EXPECT_EQ(sessionPids(table, DesktopSession::wayland("wayland-1", "/run/user/7", me)),
              (std::vector<Pid>{40, 42}));
    EXPECT_EQ(sessionPids(table, DesktopSession::wayland("wayland-0", "/run/user/7", me)),
              (std::vector<Pid>{45}));
    EXPECT_EQ(sessionPids(table, DesktopSession::wayland("/run/user/7/wayland-2", "", me)),
              (std::vector<Pid>{43}));
}

TEST(WaylandSockets, ANameLivesInTheRuntimeDir) {
    EXPECT_EQ(waylandSocketPath("wayland-1", "/run/user/7"), "/run/user/7/wayland-1");
    EXPECT_EQ(waylandSocketPath("wayland-1", "/run/user/7/"), "/run/user/7/wayland-1");
    EXPECT_EQ(waylandSocketPath("/tmp/w", "/run/user/7"), "/tmp/w");
    EXPECT_EQ(waylandSocketPath(std::nullopt, "/run/user/7"), "/run/user/7/wayland-0");
    EXPECT_EQ(waylandSocketPath("", "/run/user/7"), "/run/user/7/wayland-0");
    EXPECT_EQ(waylandSocketPath("wayland-1", ""), std::nullopt);
}

// A process that ends while its files are read makes read() fail (ESRCH);
// a directory where a file should be fails the same way (EISDIR). Either
// reads as a process that is not there, and never throws.
TEST_F(FakeProc, AFileThatCannotBeReadIsNotThere) {
    for (const char* file : {"comm", "stat", "environ"}) std::filesystem::create_directories(root / "30" / file);
    EXPECT_EQ(table.name(30), std::nullopt);
    EXPECT_EQ(table.startTime(30), std::nullopt);
    EXPECT_EQ(table.environment(30, "DISPLAY"), std::nullopt);
    EXPECT_TRUE(sessionPids(table, DesktopSession::x11(":5", static_cast<unsigned>(::getuid()))).empty());
}

// Two copies started together: each process's list holds those that started
// no later than it, so the older counts one copy and the newer two.
TEST_F(FakeProc, OnlyProcessesStartedNoLaterThanThisOneAreListed) {
    auto started = [&](const std::string& entry, unsigned long long ticks) {
        process(entry, "winhop\n", "");
        std::ofstream(root / entry / "stat")
            << entry << " (win hop) (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 " << ticks
            << " 20 21\n";
    };
    started("30", 500);
    started("31", 500);  // the same tick as 30: the lower pid is the older
    started("32", 400);
    started("33", 600);
    process("29", "winhop\n", "");  // no stat: it has ended
    const std::vector<Pid> all{29, 30, 31, 32, 33};
    EXPECT_EQ(startedNoLaterThan(table, all, 30), (std::vector<Pid>{30, 32}));
    EXPECT_EQ(startedNoLaterThan(table, all, 31), (std::vector<Pid>{30, 31, 32}));
    EXPECT_EQ(startedNoLaterThan(table, all, 33), (std::vector<Pid>{30, 31, 32, 33}));
    EXPECT_EQ(startedNoLaterThan(table, all, 29), all);  // our own start unknown: all kept
}

TEST(ProcParsing, StartTimeOfAStatLine) {
    const std::string fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";
    EXPECT_EQ(startTimeFromStat("7 (winhop)" + fields + "12345 0 0\n"), 12345u);
    EXPECT_EQ(startTimeFromStat("7 (a) b (c))" + fields + "9\n"), 9u);
    EXPECT_EQ(startTimeFromStat("7 (winhop) S 1 2 3\n"), std::nullopt);
    EXPECT_EQ(startTimeFromStat("7 (winhop)" + fields + "x1 0\n"), std::nullopt);
    EXPECT_EQ(startTimeFromStat("no name at all"), std::nullopt);
    EXPECT_TRUE(ProcTable().startTime(::getpid()).has_value());  // the kernel's own layout
}

TEST(ProcParsing, EntryNames) {
    EXPECT_EQ(pidFromEntryName("1"), 1);
    EXPECT_EQ(pidFromEntryName("4194304"), 4194304);
    for (const char* name : {"", "0", "01", "self", "1a", "-1", "+1", " 1", "99999999999"})
        EXPECT_EQ(pidFromEntryName(name), std::nullopt) << name;
}

TEST(ProcParsing, EnvironmentBlocks) {
    const std::string block = "DISPLAYX=:1\0DISPLAY=:0\0EMPTY=\0LAST=end"s;
    EXPECT_EQ(environmentValue(block, "DISPLAY"), ":0");
    EXPECT_EQ(environmentValue(block, "EMPTY"), "");
    EXPECT_EQ(environmentValue(block, "LAST"), "end");
    EXPECT_EQ(environmentValue(block, "DISP"), std::nullopt);
    EXPECT_EQ(environmentValue("", "DISPLAY"), std::nullopt);
}

TEST(ProcParsing, DisplayNames) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {":0", ":0", true},         {":0", ":0.0", true},     {":0.1", ":0", true},
        {"unix:0", ":0", true},     {":0", ":1", false},      {":1", ":10", false},
        {"host:0", ":0", false},    {"host:0", "host:0.0", true}, {"", "", true},
        {"weird", "weird", true},   {"weird", ":0", false},
    };
    for (const auto& [a, b, same] : cases) {
        EXPECT_EQ(sameDisplay(a, b), same) << a << " vs " << b;
        EXPECT_EQ(sameDisplay(b, a), same) << b << " vs " << a;
    }
}

}  // namespace
}  // namespace winhop::linux_host
