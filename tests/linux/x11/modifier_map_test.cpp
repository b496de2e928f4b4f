/*
 * Checks the way from a server's modifier mapping to the masks used for grabbing and reading keys.
 * modifiersFromMapping finds the bits that hold Super and Num Lock, and the XModifiers it returns
 * is then handed to the functions that translate states to flags and back, list the states to grab
 * or probe, and predict the states after a press or release. Keyboard supplies mapping and keysyms
 * from memory, so no X server is needed.
 */
#include "platform/linux/x11/modifier_map.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "keyboard/modifier_flags.h"

namespace winhop::linux_host {
namespace {

constexpr std::uint32_t kShiftL = 0xffe1, kCapsLock = 0xffe5, kControlL = 0xffe3, kAltL = 0xffe9,
                        kNumLock = 0xff7f, kSuperL = 0xffeb, kSuperR = 0xffec, kHyperL = 0xffed,
                        kLevel3 = 0xfe03;

// A server keyboard: keycode -> keysyms, and which modifier holds which keys.
struct Keyboard {
    // Keysyms are in order of level, and 0 marks a level without a symbol: key 206 has Super_L on
    // its second level only.
    std::map<std::uint8_t, std::vector<std::uint32_t>> keysyms;
    ModifierKeycodes mapping;
    // Looks up with find because a keycode without an entry must answer with an empty list, and a
    // const map has no operator[].
    XModifiers read() const {
        return modifiersFromMapping(mapping, [this](std::uint8_t code) {
            auto it = keysyms.find(code);
            return it == keysyms.end() ? std::vector<std::uint32_t>{} : it->second;
        });
    }
};

// As Xvfb's evdev keymap has it.
Keyboard standard() {
    Keyboard k;
    k.keysyms = {{50, {kShiftL}}, {66, {kCapsLock}}, {37, {kControlL}}, {64, {kAltL, 0xffe7}},
                 {77, {kNumLock}}, {133, {kSuperL}}, {134, {kSuperR}}, {206, {0, kSuperL}},
                 {207, {0, kHyperL}}, {92, {kLevel3}}};
    // One list for each modifier in the order of the X state bits: entry 0 is Shift, 1 Lock, 2
    // Control, 3 to 7 Mod1 to Mod5. Super in entry 6 therefore reads as 1 << 6.
    k.mapping = {{{50}, {66}, {37}, {64}, {77}, {}, {133, 134, 206, 207}, {92}}};
    return k;
}

TEST(ModifierMap, SuperAndNumLockAreFoundWhereverTheMappingPutsThem) {
    EXPECT_EQ(standard().read().fn, 1 << 6);  // Mod4
    EXPECT_EQ(standard().read().numLock, 1 << 4);  // Mod2

    Keyboard moved = standard();
    moved.mapping[6] = {207};           // Mod4 keeps only Hyper
    moved.mapping[5] = {133, 134};      // Super on Mod3
    moved.mapping[4] = {};
    // Num Lock is the second key here, so looking at just the first key of a modifier would miss
    // it.
    moved.mapping[7] = {92, 77};        // Num Lock on Mod5
    EXPECT_EQ(moved.read().fn, 1 << 5);
    EXPECT_EQ(moved.read().numLock, 1 << 7);

    Keyboard secondLevel = standard();  // Super only on a key's second level
    secondLevel.mapping[6] = {206};
    EXPECT_EQ(secondLevel.read().fn, 1 << 6);

    // Hyper alone does not count as Super. A mask of 0 then means that no modifier has the role.
    Keyboard none = standard();
    none.mapping[6] = {207};
    none.mapping[4] = {};
    EXPECT_EQ(none.read().fn, 0);
    EXPECT_EQ(none.read().numLock, 0);
    EXPECT_EQ(none.read().option, 1 << 3);  // Mod1, whatever it holds
}

TEST(ModifierMap, XStatesBecomeEventFlags) {
    const XModifiers m = standard().read();
    // The chord is compared with a literal, so a changed value of a flag constant shows up here as
    // well. 0xFF sets all eight modifier bits, yet Num Lock and AltGr add nothing to its flags.
    const std::pair<std::uint16_t, std::uint64_t> cases[] = {
        {0, 0},
        {1 << 0, kFlagShift},
        {1 << 1, kFlagAlphaShift},
        {1 << 2, kFlagControl},
        {1 << 3, kFlagAlternate},
        {1 << 6, kFlagSecondaryFn},
        {1 << 4, 0},                 // Num Lock is no flag
        {1 << 7, 0},                 // nor AltGr
        {1 << 8, 0},                 // nor a held button
        {(1 << 6) | (1 << 2) | (1 << 3), 0x8C0000},  // the show-icon chord
        {0xFF, kFlagShift | kFlagAlphaShift | kFlagControl | kFlagAlternate | kFlagSecondaryFn},
    };
    for (const auto& [state, flags] : cases) EXPECT_EQ(flagsFromXState(state, m), flags) << state;

    // With a mask of 0 no state may yield the flag, not even one with each modifier bit set.
    XModifiers noSuper = m;
    noSuper.fn = 0;
    EXPECT_EQ(flagsFromXState(0xFF, noSuper) & kFlagSecondaryFn, 0u);
}

// The lookup answers for a single flag. No flag, two flags together and kFlagCommand, which has no
// X modifier here, all give 0.
TEST(ModifierMap, EachRoleFlagHasItsXModifier) {
    const XModifiers m = standard().read();
    EXPECT_EQ(xModifierForFlag(kFlagShift, m), 1 << 0);
    EXPECT_EQ(xModifierForFlag(kFlagControl, m), 1 << 2);
    EXPECT_EQ(xModifierForFlag(kFlagAlternate, m), 1 << 3);
    EXPECT_EQ(xModifierForFlag(kFlagSecondaryFn, m), 1 << 6);
    EXPECT_EQ(xModifierForFlag(0, m), 0);
    EXPECT_EQ(xModifierForFlag(kFlagCommand, m), 0);
    EXPECT_EQ(xModifierForFlag(kFlagShift | kFlagControl, m), 0);
}

TEST(ModifierMap, TheTypeModifierIsCaughtInEveryStateAndTheProbeTriesEachSetCombination) {
    const XModifiers m = standard().read();
    const auto triggers = triggerStates(m.fn);
    // Put into a set so that the size counts distinct states: 2^7 = 128. A repeated state could
    // otherwise hide a missing one.
    const std::set<std::uint16_t> all(triggers.begin(), triggers.end());
    EXPECT_EQ(all.size(), 128u);  // the seven other X modifiers, each on or off
    // X reports the state from just before the event, so the press of the type modifier does not
    // carry its own bit.
    for (std::uint16_t s : triggers) EXPECT_FALSE(s & m.fn) << s;
    EXPECT_TRUE(all.count(0));
    EXPECT_TRUE(all.count(m.lock | m.numLock | (1 << 7)));
    EXPECT_TRUE(triggerStates(0).empty());

    // The locks as they are, the type modifier with shift, control, alt.
    const auto probe = probeStates(m.fn, m.numLock, m);
    // Shift, control and option each on or off give 2^3 = 8 states, all with the type modifier and
    // the Num Lock bit passed in. With control as the type modifier only two are left to vary,
    // hence the 4 below.
    EXPECT_EQ(std::set<std::uint16_t>(probe.begin(), probe.end()),
              (std::set<std::uint16_t>{std::uint16_t(m.fn | m.numLock), std::uint16_t(m.fn | m.numLock | m.shift),
                                       std::uint16_t(m.fn | m.numLock | m.control),
                                       std::uint16_t(m.fn | m.numLock | m.option),
                                       std::uint16_t(m.fn | m.numLock | m.shift | m.control),
                                       std::uint16_t(m.fn | m.numLock | m.shift | m.option),
                                       std::uint16_t(m.fn | m.numLock | m.control | m.option),
                                       std::uint16_t(m.fn | m.numLock | m.shift | m.control | m.option)}));
    EXPECT_EQ(probeStates(m.control, 0, m).size(), 4u);  // control is the type: shift, alt
}

TEST(ModifierMap, APressedModifierAddsItsBitALockMayGoEitherWayAndAReleaseKeepsTypeAndLocks) {
    const XModifiers m = standard().read();
    const std::uint16_t held = m.fn;
    EXPECT_EQ(statesAfterPress(held, m.shift, m), std::vector<std::uint16_t>{std::uint16_t(held | m.shift)});
    // A lock key toggles, and whether the bit changes with the press is left open, so both states
    // come back. Vectors are compared in order: the state with the bit set is first.
    EXPECT_EQ(statesAfterPress(held | m.lock, m.lock, m),
              (std::vector<std::uint16_t>{std::uint16_t(held | m.lock), held}));
    // The bits a release may not clear. Of the four held below, only shift and control can go,
    // which gives 2^2 = 4 states. Lock is kept but not held, and must not be added to any of them.
    const auto keep = static_cast<std::uint16_t>(held | m.lock | m.numLock);
    const auto released = statesReleasing(held | m.numLock | m.shift | m.control, keep);
    EXPECT_EQ(std::set<std::uint16_t>(released.begin(), released.end()),
              (std::set<std::uint16_t>{std::uint16_t(held | m.numLock | m.shift | m.control),
                                       std::uint16_t(held | m.numLock | m.shift),
                                       std::uint16_t(held | m.numLock | m.control), std::uint16_t(held | m.numLock)}));
    EXPECT_EQ(statesAfterPress(held, m.numLock, m),
              (std::vector<std::uint16_t>{std::uint16_t(held | m.numLock), held}));
}

}  // namespace
}  // namespace winhop::linux_host
