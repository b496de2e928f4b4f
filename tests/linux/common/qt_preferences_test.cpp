/*
 * Runs the preferences store against real files in a temporary folder, both directly and through
 * readSetting, which turns the stored codes into modifier masks. The cases cover a first start
 * without a file, a file edited by hand, a location that cannot be written and the choice of the
 * default path. The fixture supplies the other services and the state that receives the masks.
 */
#include "platform/linux/common/qt_preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings.h"
#include "keyboard/modifier_flags.h"
#include "tests/unit/sim_fixture.h"

namespace winhop::linux_host {
namespace {

class QtPreferencesTest : public test::SimFixture {
protected:
    // The process id keeps test programs that run at the same time out of each other's folder. It
    // is not created here, because the first-run test needs it to be missing.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("winhop-prefs-" + std::to_string(::getpid()));
    std::string file = (folder / "com.glidera.Winhop.conf").string();

    void TearDown() override { std::filesystem::remove_all(folder); }

    // A file that cannot be opened reads as an empty string.
    std::string contents() const {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void write(const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(file) << text;
    }
    // The settings read through this store, as start-up reads them.
    std::vector<std::uint64_t> readMasks(QtPreferences& store) {
        // The services are passed by position, so this list must follow the order Services
        // declares. Only the fifth, the preferences store, is replaced.
        Services s = services;
        Services withStore{s.accessibility, s.processes, s.events, s.englishLayout, store,
                           s.notifications, s.statusBar, s.alerts, s.aboutWindow, s.sounds,
                           s.workspace, s.screens, s.application, s.overlaySurface, s.textMeasurer};
        readSetting(Context{withStore, state});
        return {state.TypeKey, state.SetKey_ActiveWindow, state.SetKey_UnderMouse, state.SetKey_SafariTab};
    }
};

// In the order readMasks returns them: the default codes 1, 0, 2, 3 as masks. Super, code 1, is
// carried by the secondary-fn flag.
const std::vector<std::uint64_t> kDefaults{kFlagSecondaryFn, kFlagShift, kFlagControl, kFlagAlternate};

TEST_F(QtPreferencesTest, FirstRunWritesTheDefaultsAsIntegersIntoANewFolder) {
    QtPreferences store(file);
    // Opening the store must not create the file; the defaults are written during readSetting.
    EXPECT_FALSE(store.preferencesFileExists());
    EXPECT_EQ(readMasks(store), kDefaults);
    EXPECT_TRUE(store.preferencesFileExists());
    const std::string written = contents();
    // The line end belongs to the search: without it, TypeKey=1 would also be found in TypeKey=10.
    for (const char* line : {"TypeKey=1\n", "SetKey_ActiveWindow=0\n", "SetKey_UnderMouse=2\n",
                             "SetKey_SafariTab=3\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;

    // The next start finds the file and writes nothing.
    const auto before = std::filesystem::last_write_time(file);
    QtPreferences again(file);
    EXPECT_EQ(readMasks(again), kDefaults);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
}

// The logic reads a missing key as Shift and a text by its leading digits;
// on Linux it gets codes instead (modifier_roles_test.cpp has every rule).
TEST_F(QtPreferencesTest, ModifierKeysAreHandedOutAsCodesAndOtherKeysAsWritten) {
    // The names resolve to 2, 3, 1 and 0: four different codes, with Shift not used for typing, so
    // no default steps in and the masks below follow the file.
    write("[General]\nTypeKey=control\nSetKey_ActiveWindow=\" 3 \"\nSetKey_UnderMouse=super\n"
          "SetKey_SafariTab=Shift\nOther=2x\nList=1, 2\n"
          "Variant=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1cQMap)\n");
    QtPreferences store(file);
    EXPECT_EQ(store.copyAppValue("TypeKey"), PreferenceValue(std::int32_t{2}));
    EXPECT_EQ(store.copyAppValue("SetKey_ActiveWindow"), PreferenceValue(std::int32_t{3}));
    EXPECT_EQ(store.copyAppValue("Other"), PreferenceValue(std::u16string(u"2x")));
    // QSettings takes an unquoted comma as a list separator, so this is no single text and reads
    // like a missing key.
    EXPECT_EQ(store.copyAppValue("List"), std::nullopt);
    EXPECT_EQ(store.copyAppValue("Variant"), std::nullopt);
    EXPECT_EQ(store.copyAppValue("Missing"), std::nullopt);
    EXPECT_EQ(readMasks(store),
              (std::vector<std::uint64_t>{kFlagControl, kFlagAlternate, kFlagSecondaryFn, kFlagShift}));
}

TEST_F(QtPreferencesTest, ValuesSetHereAreSeenAtOnceEvenWhenTheyCannotBeWritten) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    // A regular file stands where the parent folder should be, so creating the path fails even for
    // root, which permission bits would not stop.
    QtPreferences store((folder / "blocker" / "com.glidera.Winhop.conf").string());
    // After the first step TypeKey holds 2, the default of SetKey_UnderMouse. Only the full set
    // has four different codes, so the lines are checked after the loop.
    for (const auto& [key, code] : {std::pair{"TypeKey", 2}, {"SetKey_ActiveWindow", 3},
                                    {"SetKey_UnderMouse", 0}, {"SetKey_SafariTab", 1}})
        store.setAppValue(key, code);
    EXPECT_EQ(store.copyAppValue("TypeKey"), PreferenceValue(std::int32_t{2}));
    EXPECT_EQ(store.copyAppValue("SetKey_SafariTab"), PreferenceValue(std::int32_t{1}));
    EXPECT_TRUE(store.modifierRoles().lines.empty());
    EXPECT_FALSE(store.synchronize());
    EXPECT_FALSE(store.preferencesFileExists());
}

TEST(QtPreferencesPath, FollowsXdgConfigHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv and unsetenv may invalidate the pointer getenv returned; afterwards
    // the pointer only tells whether the variable was set.
    const std::string keep = savedConfig ? savedConfig : "";
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/someone", 1);
    const std::string home = std::getenv("HOME");
    ::setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
    EXPECT_EQ(QtPreferences::defaultPath(), "/tmp/config/com.glidera.Winhop.conf");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty XDG_CONFIG_HOME counts as unset, so the path must not become
    // "/com.glidera.Winhop.conf".
    EXPECT_EQ(QtPreferences::defaultPath(), home + "/.config/com.glidera.Winhop.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(QtPreferences::defaultPath(), home + "/.config/com.glidera.Winhop.conf");
    // If the variable was not set before, the unsetenv above has already restored that.
    if (savedConfig) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace winhop::linux_host
