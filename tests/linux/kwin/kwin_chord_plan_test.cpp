/*
 * Plans the shortcuts to register with KWin: each combination of modifiers and key that the logic
 * swallows becomes an action with a Qt key code and a name to show. The action's name encodes its
 * flags and key, so a chord can be read back from the name alone. The same name is the key of the
 * planned set, and the tests look chords up by it.
 */
#include "platform/linux/kwin/kwin_chord_plan.h"

#include <Qt>
#include <gtest/gtest.h>

#include "keyboard/modifier_flags.h"
#include "platform/linux/common/us_layout.h"

namespace winhop::linux_host {
namespace {

constexpr std::int64_t kVkA = 0, kVkG = 5, kVk1 = 18, kVkUp = 126, kVkKeypad1 = 83;

TEST(KWinChordPlan, ActionNamesCarryTheirChord) {
    const std::string name = kwinChordAction(kFlagSecondaryFn | kFlagShift, kVkG);
    EXPECT_EQ(parseKWinChordAction(name),
              std::make_pair(std::uint64_t{kFlagSecondaryFn | kFlagShift}, kVkG));
    // Each name is wrong in its own way: fields missing, flags that do not parse, key 128 or -1,
    // another prefix, or a field too many.
    for (const char* other : {"", "chord", "chord-800000", "chord-zz-1", "chord-800000-128",
                              "chord-800000--1", "other-800000-1", "chord-800000-1-2"})
        EXPECT_FALSE(parseKWinChordAction(other)) << other;
}

TEST(KWinChordPlan, QtCodesKeysAsKGlobalAccelStoresThem) {
    EXPECT_EQ(qtKeyForVirtualKey(kVkA, u'a'), int(Qt::Key_A));
    EXPECT_EQ(qtKeyForVirtualKey(kVk1, u'1'), int(Qt::Key_1));
    EXPECT_EQ(qtKeyForVirtualKey(43, u','), int(Qt::Key_Comma));
    EXPECT_EQ(qtKeyForVirtualKey(kVkUp, std::nullopt), int(Qt::Key_Up));
    // The keypad's keys would be the main keys to KWin.
    EXPECT_EQ(qtKeyForVirtualKey(kVkKeypad1, u'1'), 0);
    // Super is Qt's Meta modifier.
    EXPECT_EQ(qtModifiersForFlags(kFlagSecondaryFn | kFlagControl),
              int(Qt::MetaModifier | Qt::ControlModifier));
    EXPECT_EQ(kwinChordName(kFlagSecondaryFn | kFlagShift | kFlagControl, "G"), "Super+Ctrl+Shift+G");
}

TEST(KWinChordPlan, TakesOnlyWhatTheLogicSwallowsUnderEachCombination) {
    UsLayout layout;
    if (!layout.ready()) GTEST_SKIP() << "no xkb data";
    const std::uint64_t type = kFlagSecondaryFn;
    // With Shift and Control as set modifiers there are four combinations to ask about. The
    // callback refuses the one with both, so G should appear three times.
    const KWinChordSet chords = planKWinChords(
        layout, {type, kFlagShift | kFlagControl, [](std::uint64_t flags, std::int64_t key) {
                     // Letters only, and nothing with Control and Shift together.
                     return key <= 50 && key != kVk1 &&
                            (flags & (kFlagShift | kFlagControl)) != (kFlagShift | kFlagControl);
                 }});
    const auto superG = chords.find(kwinChordAction(type, kVkG));
    ASSERT_NE(superG, chords.end());
    // Qt keeps modifiers and key together in one int.
    EXPECT_EQ(superG->second.qtKey, int(Qt::MetaModifier) | int(Qt::Key_G));
    EXPECT_EQ(superG->second.display, "Super+G");
    EXPECT_TRUE(chords.count(kwinChordAction(type | kFlagShift, kVkG)));
    EXPECT_TRUE(chords.count(kwinChordAction(type | kFlagControl, kVkG)));
    EXPECT_FALSE(chords.count(kwinChordAction(type | kFlagShift | kFlagControl, kVkG)));
    // The callback refuses 18 by name, and 126 for being above 50.
    EXPECT_FALSE(chords.count(kwinChordAction(type, kVk1)));
    EXPECT_FALSE(chords.count(kwinChordAction(type, kVkUp)));
    // A type modifier KWin has no modifier for takes nothing.
    EXPECT_TRUE(planKWinChords(layout, {kFlagCommand, 0, nullptr}).empty());
}

}  // namespace
}  // namespace winhop::linux_host
