/*
 * Turns the logic's modifier flags and key codes into the accelerators and names GNOME Shell is
 * given, and Clutter's modifier state back into flags. The planner then puts these together: it
 * asks a callback which keys the logic swallows under each combination of modifiers and returns
 * one chord for each. A US layout supplies the key labels, so it has to load for the planner tests
 * to mean anything.
 */
#include "platform/linux/gnome/gnome_chords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "keyboard/modifier_flags.h"
#include "platform/linux/common/us_layout.h"

namespace winhop::linux_host {
namespace {

constexpr std::int64_t kVirtualA = 0;  // by place, as the logic's codes go
constexpr std::int64_t kVirtualG = 5;

TEST(GnomeChords, AcceleratorsNameTheKeyByItsKeycode) {
    const struct {
        std::uint64_t flags;
        std::uint32_t keycode;
        // The keycode is written in hex with at least two digits: 38 becomes 0x26 and 10 becomes
        // 0x0a.
        const char* accelerator;
        const char* name;
    } cases[] = {
        {kFlagSecondaryFn, 38, "<Super>0x26", "Super+A"},
        {kFlagSecondaryFn | kFlagShift, 42, "<Super><Shift>0x2a", "Super+Shift+A"},
        {kFlagSecondaryFn | kFlagControl | kFlagAlternate | kFlagShift, 10,
         "<Super><Control><Alt><Shift>0x0a", "Super+Ctrl+Alt+Shift+A"},
        // A flag the shell has no modifier for names no accelerator.
        {kFlagSecondaryFn | kFlagCommand, 38, "", "Super+A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(acceleratorFor(c.flags, c.keycode), c.accelerator) << c.accelerator;
        // The label is passed in, so the name says A whatever the keycode. Command is left out of
        // the name, but it empties the accelerator.
        EXPECT_EQ(chordDisplayName(c.flags, "A"), c.name);
    }
}

TEST(GnomeChords, ClutterStatesBecomeTheLogicsFlags) {
    using namespace clutter_mask;
    EXPECT_EQ(flagsForClutterState(Super | Mod4 | Shift), kFlagSecondaryFn | kFlagShift);
    // Either of Super's bits is Super: the keymap maps it to Mod4 as well.
    EXPECT_EQ(flagsForClutterState(Mod4), kFlagSecondaryFn);
    EXPECT_EQ(flagsForClutterState(Super), kFlagSecondaryFn);
    // Caps Lock is no part of a chord: its bit is dropped, and alone it gives no flags.
    EXPECT_EQ(flagsForClutterState(Control | Mod1 | Lock), kFlagControl | kFlagAlternate);
    EXPECT_EQ(flagsForClutterState(Lock), 0u);
    // The way back sets both of Super's bits, though either one is enough when reading.
    EXPECT_EQ(clutterMaskForFlags(kFlagSecondaryFn), Super | Mod4);
    EXPECT_EQ(clutterMaskForFlags(kFlagControl | kFlagShift), Control | Shift);
}

class GnomeChordPlan : public ::testing::Test {
protected:
    std::vector<GnomeChord> plan(std::uint64_t type, std::uint64_t set,
                                 std::function<bool(std::uint64_t, std::int64_t)> swallows) {
        return planGnomeChords(layout, {type, set, std::move(swallows)});
    }
    UsLayout layout;
};

TEST_F(GnomeChordPlan, OnlyWhatTheLogicSwallowsUnderEachCombinationOfSetModifiers) {
    // The logic takes G alone under each set modifier combination, and A
    // only under the type modifier alone.
    const auto chords = plan(kFlagSecondaryFn, kFlagShift | kFlagControl,
                             [](std::uint64_t flags, std::int64_t key) {
                                 return key == kVirtualG || (key == kVirtualA && flags == kFlagSecondaryFn);
                             });
    std::set<std::string> names;
    for (const GnomeChord& c : chords) names.insert(c.displayName);
    // Shift and Control make four combinations with Super, counting neither. G is swallowed under
    // all four and A under one, hence five names.
    EXPECT_EQ(names, (std::set<std::string>{"Super+A", "Super+G", "Super+Shift+G", "Super+Ctrl+G",
                                            "Super+Ctrl+Shift+G"}));
    const auto a = std::find_if(chords.begin(), chords.end(),
                                [](const GnomeChord& c) { return c.displayName == "Super+A"; });
    ASSERT_NE(a, chords.end());
    EXPECT_EQ(a->accelerator, "<Super>0x26");
    EXPECT_EQ(a->virtualKey, kVirtualA);
    EXPECT_EQ(a->flags, kFlagSecondaryFn);
}

TEST_F(GnomeChordPlan, NothingWithoutOneTypeModifierTheShellHas) {
    auto all = [](std::uint64_t, std::int64_t) { return true; };
    EXPECT_TRUE(plan(0, kFlagShift, all).empty());
    // Two type modifiers at once plan nothing, just as none does above.
    EXPECT_TRUE(plan(kFlagSecondaryFn | kFlagControl, 0, all).empty());
    EXPECT_TRUE(plan(kFlagCommand, 0, all).empty());
    EXPECT_TRUE(plan(kFlagSecondaryFn, 0, [](std::uint64_t, std::int64_t) { return false; }).empty());
}

TEST_F(GnomeChordPlan, EveryKeyWithALabelOnceUnderTheTypeModifier) {
    const auto chords = plan(kFlagSecondaryFn, 0, [](std::uint64_t, std::int64_t) { return true; });
    std::set<std::string> accelerators;
    for (const GnomeChord& c : chords) {
        // insert reports false for an accelerator already seen, so two keys that share one keycode
        // would fail here.
        EXPECT_TRUE(accelerators.insert(c.accelerator).second) << c.accelerator;
        // rfind from position 0 is a test for the beginning: with no set modifiers, the keycode
        // must follow Super directly.
        EXPECT_EQ(c.accelerator.rfind("<Super>0x", 0), 0u) << c.accelerator;
    }
    // Letters, digits and the rest of a US keyboard's labelled keys.
    EXPECT_GE(chords.size(), 36u);
}

}  // namespace
}  // namespace winhop::linux_host
