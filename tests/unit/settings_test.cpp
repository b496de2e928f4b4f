/*
 * Checks how the four modifier-key settings travel from a simulated preference store, through
 * numeric codes, to flag masks in the shared state. readSetting does the whole trip and may write
 * defaults first, while readPlist and intToFlag are also tested alone. Writes are observed through
 * the host's effect log, results through masks().
 */
#include "app/settings.h"

#include "sim_fixture.h"

namespace winhop::test {
namespace {

class SettingsTest : public SimFixture {
protected:
    // Every expected list in this file follows this order, so a reordering here changes what those
    // lists mean.
    std::vector<std::uint64_t> masks() {
        return {state.TypeKey, state.SetKey_ActiveWindow, state.SetKey_UnderMouse,
                state.SetKey_SafariTab};
    }
};

TEST_F(SettingsTest, FirstRunStoresTheDefaultsOnceAndReadsThem) {
    readSetting(c);
    // The list is compared whole, so an additional write or a second synchronize would fail the
    // test.
    EXPECT_EQ(effects(), (Lines{"prefs set TypeKey=1", "prefs set SetKey_ActiveWindow=0",
                                "prefs set SetKey_UnderMouse=2", "prefs set SetKey_SafariTab=3",
                                "prefs synchronized"}));
    // The codes just stored, 1, 0, 2 and 3, come back as these masks.
    EXPECT_EQ(masks(), (std::vector<std::uint64_t>{0x800000, 0x20000, 0x40000, 0x80000}));
    for (const auto& [key, value] : host.preferences.values())
        EXPECT_TRUE(std::holds_alternative<std::int32_t>(value)) << key;
}

// A store that never manages to write its file.
class UnwritablePreferences : public sim::SimPreferences {
public:
    using SimPreferences::SimPreferences;
    // The base version is not called, so a failed write leaves no file behind.
    bool synchronize() override { return false; }
};

TEST_F(SettingsTest, DefaultsAreReadBackEvenWhenTheyCannotBeWrittenOut) {
    UnwritablePreferences unwritable(host.log);
    // The members are given by position; only the preferences differ from the fixture's services.
    Services s{services.accessibility, services.processes,
        services.events, services.englishLayout, unwritable, services.notifications,
        services.statusBar, services.alerts, services.aboutWindow, services.sounds,
        services.workspace, services.screens, services.application, services.overlaySurface,
        services.textMeasurer};
    readSetting(Context{s, state});
    EXPECT_EQ(masks(), (std::vector<std::uint64_t>{0x800000, 0x20000, 0x40000, 0x80000}));
    EXPECT_FALSE(unwritable.preferencesFileExists());
}

TEST_F(SettingsTest, AnExistingFileIsNeverWrittenAndMissingKeysReadAsShift) {
    host.preferences.putInFile("SetKey_ActiveWindow", 0);
    host.preferences.putInFile("SetKey_UnderMouse", 1);
    host.preferences.putInFile("SetKey_SafariTab", 3);
    readSetting(c);
    // One missing key does not bring the defaults back: TypeKey reads as code 0, mask 0x20000, and
    // not as the first-run code 1.
    EXPECT_TRUE(effects().empty());
    // TypeKey is missing; two roles may share fn.
    EXPECT_EQ(masks(), (std::vector<std::uint64_t>{0x20000, 0x20000, 0x800000, 0x80000}));
}

TEST_F(SettingsTest, StoredValuesAreReadAsCodes) {
    // Text counts by its leading number, so "  3apples" acts as 3, and text without digits acts as
    // 0. Numbers outside 0 to 3 give an empty mask.
    const std::pair<PreferenceValue, std::uint64_t> cases[] = {
        {0, 0x20000},          {1, 0x800000},        {2, 0x40000},       {3, 0x80000},
        {4, 0},                {-1, 0},              {u"2", 0x40000},    {u"  3apples", 0x80000},
        {u"-1", 0},            {u"+1", 0x800000},    {u"letters", 0x20000}, {u"", 0x20000},
        {u"99999999999", 0},   {u"-99999999999", 0},
    };
    for (const auto& [value, mask] : cases) {
        host.preferences.putInFile("TypeKey", value);
        EXPECT_EQ(readPlist(host.preferences, "TypeKey"), mask);
    }
}

TEST_F(SettingsTest, IntToFlagFollowsTheCodeTable) {
    EXPECT_EQ(intToFlag(0), 0x20000u);
    EXPECT_EQ(intToFlag(1), 0x800000u);
    EXPECT_EQ(intToFlag(2), 0x40000u);
    EXPECT_EQ(intToFlag(3), 0x80000u);
    for (std::int32_t other : {4, -1, 100, INT32_MIN, INT32_MAX}) EXPECT_EQ(intToFlag(other), 0u);
}

TEST_F(SettingsTest, ValuesChangedAfterReadingDoNotChangeTheMasks) {
    readSetting(c);
    host.preferences.putInFile("TypeKey", 2);
    // The mask still belongs to code 1, because the state holds what was read and does not follow
    // the store.
    EXPECT_EQ(state.TypeKey, 0x800000u);
}

}  // namespace
}  // namespace winhop::test
