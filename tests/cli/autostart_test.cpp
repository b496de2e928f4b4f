/*
 * Checks how the autostart entry is written, replaced and removed, how its Exec value is quoted
 * and where its path comes from. The fixture gives the file tests a folder of their own under the
 * temp directory and deletes it afterwards. The path test changes the process environment instead
 * and puts XDG_CONFIG_HOME back at the end.
 */
#include "tools/winhop/autostart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace winhop::cli {
namespace {

namespace fs = std::filesystem;

TEST(ExecValue, QuotesAndEscapesOnlyWhereTheRulesNeedIt) {
    // One backslash in the path becomes four: escaping inside quotes doubles it, then writing the
    // value as a string doubles both.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/winhop", "/usr/bin/winhop"},
        {"/opt/my apps/winhop", "\"/opt/my apps/winhop\""},
        {"/a$b", "\"/a\\\\$b\""},        // $ escaped inside quotes, the escape written twice
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/winhop", "\"/100%%/winhop\""},  // not a field code
    };
    for (const auto& [program, value] : cases) EXPECT_EQ(execValue(program), value) << program;
}

class Autostart : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart. Nothing is created here, so the first test also
    // covers making the missing parent folders.
    fs::path folder = fs::temp_directory_path() / ("winhop-autostart-" + std::to_string(::getpid()));
    std::string path = (folder / "autostart" / "winhop.desktop").string();
    void TearDown() override { fs::remove_all(folder); }
    std::string contents() const {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

TEST_F(Autostart, OnWritesTheEntryIntoANewFolderAndOffRemovesIt) {
    const auto on = setAutostart(true, path, "/usr/bin/winhop");
    EXPECT_TRUE(on.ok) << on.message;
    EXPECT_NE(on.message.find(path), std::string::npos);
    EXPECT_EQ(contents(), autostartEntry("/usr/bin/winhop"));
    // The newlines on both sides pin the whole line, so a longer path or stray quotes would fail.
    EXPECT_NE(contents().find("\nExec=/usr/bin/winhop\n"), std::string::npos);

    // Again, from elsewhere: the entry now starts that one; nothing is left beside it.
    EXPECT_TRUE(setAutostart(true, path, "/opt/winhop").ok);
    EXPECT_NE(contents().find("\nExec=/opt/winhop\n"), std::string::npos);
    // Counts the folder's entries; a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "autostart"), fs::directory_iterator()), 1);

    const auto off = setAutostart(false, path, "");
    EXPECT_TRUE(off.ok);
    EXPECT_NE(off.message.find("removed " + path), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
    // Turning it off twice still succeeds; only the message differs.
    const auto again = setAutostart(false, path, "");
    EXPECT_TRUE(again.ok);
    EXPECT_NE(again.message.find("was not there"), std::string::npos);
}

TEST_F(Autostart, SaysWhyWhenItCannotWrite) {
    fs::create_directories(folder);
    // A regular file in the folder's place makes the write fail whatever the user's permissions.
    std::ofstream(folder / "autostart") << "a file where the folder should be";
    const auto on = setAutostart(true, path, "/usr/bin/winhop");
    EXPECT_FALSE(on.ok);
    EXPECT_NE(on.message.find("cannot"), std::string::npos) << on.message;
    EXPECT_EQ(on.message.find('\n'), std::string::npos);
}

TEST(AutostartPath, FollowsXdgConfigHomeElseHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv() may invalidate the pointer from getenv(); savedConfig then only
    // tells set from unset.
    const std::string restore = savedConfig ? savedConfig : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(autostartEntryPath(), "/cfg/autostart/winhop.desktop");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty XDG_CONFIG_HOME counts as unset.
    EXPECT_EQ(autostartEntryPath(), std::string(std::getenv("HOME")) + "/.config/autostart/winhop.desktop");
    if (savedConfig) ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace winhop::cli
