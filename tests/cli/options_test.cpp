/*
 * Puts winhop's command line through two tables, one of argument lists that must parse and one of
 * lists that must be refused, then tests a descriptor number against the process's open ones. Each
 * row becomes its own test: its arguments go to parseOptions, and the resulting options or the
 * error text is compared. An empty error marks a successful parse, so one table demands it and the
 * other looks for a fragment in it. Parsing judges only the form and range of a descriptor number;
 * whether it is open is left to readyFdProblem.
 */
#include "tools/winhop/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace winhop::cli {
namespace {

using Action = Options::Action;
using Level = linux_host::HostLog::Level;

struct Good {
    // Ends up in the test's name through the lambda below, so it must be unique in its table and
    // hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    // -1 means that no descriptor was asked for; 0 is a real one, as the --verbose row expects.
    int readyFd;
    Level level;
    // Tells on from off only together with Action::Autostart; it is false for the other actions
    // too.
    bool autostartOn;
};

class GoodCommandLine : public ::testing::TestWithParam<Good> {};

TEST_P(GoodCommandLine, GivesTheOptions) {
    const Good& c = GetParam();
    const ParsedOptions parsed = parseOptions(c.arguments);
    // A fatal check, so the options of a refused command line are not compared as well.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.action, c.action);
    EXPECT_EQ(parsed.options.readyFd, c.readyFd);
    EXPECT_EQ(parsed.options.level, c.level);
    EXPECT_EQ(parsed.options.autostartOn, c.autostartOn);
}

INSTANTIATE_TEST_SUITE_P(
    Options, GoodCommandLine,
    ::testing::Values(
        Good{"nothing", {}, Action::Run, -1, Level::Normal, false},
        Good{"ready_fd_joined", {"--ready-fd=5"}, Action::Run, 5, Level::Normal, false},
        Good{"ready_fd_apart", {"--ready-fd", "5"}, Action::Run, 5, Level::Normal, false},
        Good{"ready_fd_largest", {"--ready-fd", "2147483647"}, Action::Run, 2147483647, Level::Normal, false},
        Good{"quiet", {"-q"}, Action::Run, -1, Level::Quiet, false},
        Good{"verbose_and_fd", {"--verbose", "--ready-fd", "0"}, Action::Run, 0, Level::Verbose, false},
        Good{"check_config", {"--check-config"}, Action::CheckConfig, -1, Level::Normal, false},
        Good{"autostart_on", {"--autostart", "on"}, Action::Autostart, -1, Level::Normal, true},
        Good{"autostart_off_joined", {"--autostart=off"}, Action::Autostart, -1, Level::Normal, false},
        Good{"setup_gnome", {"--setup-gnome"}, Action::SetupGnome, -1, Level::Normal, false},
        Good{"help", {"-h"}, Action::Help, -1, Level::Normal, false},
        Good{"version", {"--version"}, Action::Version, -1, Level::Normal, false}),
    [](const auto& i) { return std::string(i.param.name); });

struct Bad {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;  // a part of the message
};

class BadCommandLine : public ::testing::TestWithParam<Bad> {};

TEST_P(BadCommandLine, IsRefusedInOneClearLine) {
    const Bad& c = GetParam();
    const ParsedOptions parsed = parseOptions(c.arguments);
    // If the arguments were accepted by mistake, the error would be empty, find would give npos
    // and the row would fail.
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

// 2147483648 is one more than the largest number the other table accepts. "-1" is refused when
// typed, although the same value stands for "none" inside Options.
INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLine,
    ::testing::Values(
        Bad{"ready_fd_without_value", {"--ready-fd"}, "--ready-fd needs a value"},
        Bad{"ready_fd_empty", {"--ready-fd="}, "not ''"},
        Bad{"ready_fd_word", {"--ready-fd", "abc"}, "file descriptor number, not 'abc'"},
        Bad{"ready_fd_negative", {"--ready-fd", "-1"}, "not '-1'"},
        Bad{"ready_fd_blank", {"--ready-fd", " 5"}, "not ' 5'"},
        Bad{"ready_fd_huge", {"--ready-fd", "99999999999"}, "99999999999 is out of range"},
        Bad{"ready_fd_just_too_big", {"--ready-fd=2147483648"}, "out of range"},
        Bad{"unknown_option", {"--bogus"}, "unknown option '--bogus'"},
        Bad{"unknown_with_value", {"--bogus=1"}, "unknown option '--bogus=1'"},
        Bad{"stray_argument", {"extra"}, "unexpected argument 'extra'"},
        Bad{"quiet_and_verbose", {"--quiet", "-v"}, "cannot be combined"},
        Bad{"help_with_value", {"--help=yes"}, "--help takes no value"},
        Bad{"autostart_without_value", {"--autostart"}, "--autostart needs a value: on or off"},
        Bad{"autostart_maybe", {"--autostart", "maybe"}, "on or off, not 'maybe'"},
        Bad{"two_actions", {"--check-config", "--version"}, "cannot be combined"},
        Bad{"setup_gnome_with_value", {"--setup-gnome=yes"}, "--setup-gnome takes no value"},
        Bad{"setup_gnome_and_autostart", {"--setup-gnome", "--autostart", "on"}, "cannot be combined"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ReadyFd, MustBeOpenInThisProcess) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_FALSE(readyFdProblem(pipeEnds[1]));
    EXPECT_FALSE(readyFdProblem(-1));  // none asked for
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // The array still holds the number after the close. Nothing may be opened in between, as a new
    // descriptor could take that number and count as open.
    const auto closed = readyFdProblem(pipeEnds[1]);
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, "--ready-fd " + std::to_string(pipeEnds[1]) + " is not an open file descriptor");
}

}  // namespace
}  // namespace winhop::cli
