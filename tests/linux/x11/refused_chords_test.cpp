/*
 * Checks how chords that other programs hold are put into words. chordName turns a state and a key
 * label into a name, distinctKeyName gives a key its own name where its label would be ambiguous,
 * and refusedChordsLine merges, sorts and counts the held chords into one line, shortened unless
 * the full list is asked for.
 */
#include "platform/linux/x11/refused_chords.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

// Sets just the two masks that depend on the keyboard's mapping; the tests use shift, lock,
// control and option with their default values.
XModifiers standard() {
    XModifiers m;
    m.fn = 1 << 6;
    m.numLock = 1 << 4;
    return m;
}

TEST(RefusedChords, AChordIsNamedByItsModifiersWithoutTheLocks) {
    const XModifiers m = standard();
    struct Case {
        std::uint16_t state;
        const char* label;
        const char* name;
    };
    // The parts have a fixed order that is not the order of the bits: Shift is the lowest bit but
    // is written after Ctrl. Bit 7 has no role in m, so it appears by its X name, Mod5.
    for (const Case& c : {Case{m.fn, "D", "Super+D"}, Case{std::uint16_t(m.fn | m.lock | m.numLock), "D", "Super+D"},
                          Case{std::uint16_t(m.fn | m.shift | m.control), "F3", "Super+Ctrl+Shift+F3"},
                          Case{std::uint16_t(m.fn | m.option | (1 << 7)), "↩", "Super+Alt+Mod5+↩"},
                          Case{m.control, "A", "Ctrl+A"}})
        EXPECT_EQ(chordName(c.state, c.label, m), c.name) << c.name;
    EXPECT_EQ(modifierName(m.fn, m), "Super");
    EXPECT_EQ(modifierName(m.control, m), "Ctrl");
}

// Only one key of an ambiguous pair gets a name, and its partner answers nullopt: 104 is KP_Enter,
// while 36 has none.
TEST(RefusedChords, KeysThatShareALabelHaveTheirOwnNames) {
    EXPECT_EQ(distinctKeyName(87), "KP_1");  // the top row's 1 is 10
    EXPECT_EQ(distinctKeyName(86), "KP_Add");
    EXPECT_EQ(distinctKeyName(104), "KP_Enter");
    EXPECT_EQ(distinctKeyName(10), std::nullopt);
    EXPECT_EQ(distinctKeyName(36), std::nullopt);  // Return
    EXPECT_EQ(distinctKeyName(112), "Page_Up");    // labelled as Up is
    EXPECT_EQ(distinctKeyName(111), std::nullopt);  // Up keeps its arrow
}

TEST(RefusedChords, TheLineTellsLettersAndDigitsFirstAndTheKeypadLast) {
    const XModifiers m = standard();
    const auto super = m.fn;
    const auto superShift = static_cast<std::uint16_t>(m.fn | m.shift);
    const auto superLocked = static_cast<std::uint16_t>(m.fn | m.numLock);
    struct Case {
        std::vector<HeldChord> chords;
        std::string holder;
        bool full;
        std::string line;
    };
    // Thirteen entries make twelve chords, because KP_1 with and without Num Lock has one name and
    // counts once. They are added out of order, so the expected line depends on the sorting.
    std::vector<HeldChord> xfce;  // xfwm4's keypad tiling and Xfce's Super+E, Super+R
    for (const char* key : {"KP_1", "KP_2", "KP_3", "KP_4", "KP_6", "KP_7", "KP_8", "KP_9"})
        xfce.push_back({super, key});
    xfce.push_back({superLocked, "KP_1"});  // the same chord with Num Lock on
    xfce.push_back({super, "R"});
    xfce.push_back({superShift, "E"});
    xfce.push_back({super, "E"});
    xfce.push_back({super, "F1"});
    // 15 letters and 12 function keys make 27 chords. The short line shows the letters and ten
    // more, 25 in all, and so leaves out 2.
    std::vector<HeldChord> many;
    for (char c = 'A'; c <= 'O'; ++c) many.push_back({super, std::string(1, c)});
    for (int f = 1; f <= 12; ++f) many.push_back({super, "F" + std::to_string(f)});
    // The last case starts at index 14, the letter O, and has 13 chords. Its full flag brings out
    // F11 and F12, which the limit of ten would drop. F10 follows F9, so the keys are not sorted
    // as text.
    for (const Case& c : {
             Case{{}, "", false, ""},
             Case{{{super, "D"}}, "", false, "1 Super chord is held by other programs: Super+D"},
             Case{xfce, "the window manager is xfwm4", false,
                  "12 Super chords are held by other programs (the window manager is xfwm4): Super+E, Super+R, "
                  "Super+Shift+E, Super+F1, Super+KP_1, Super+KP_2, Super+KP_3, Super+KP_4, Super+KP_6, "
                  "Super+KP_7, Super+KP_8, Super+KP_9"},
             // Every letter and digit, then ten more, and what is left out.
             Case{many, "", false,
                  "27 Super chords are held by other programs: Super+A, Super+B, Super+C, Super+D, Super+E, "
                  "Super+F, Super+G, Super+H, Super+I, Super+J, Super+K, Super+L, Super+M, Super+N, Super+O, "
                  "Super+F1, Super+F2, Super+F3, Super+F4, Super+F5, Super+F6, Super+F7, Super+F8, Super+F9, "
                  "Super+F10, … (2 more; --verbose lists them)"},
             Case{{many.begin() + 14, many.end()}, "", true,
                  "13 Super chords are held by other programs: Super+O, Super+F1, Super+F2, Super+F3, Super+F4, "
                  "Super+F5, Super+F6, Super+F7, Super+F8, Super+F9, Super+F10, Super+F11, Super+F12"},
         })
        EXPECT_EQ(refusedChordsLine(c.chords, m, "Super", c.holder, c.full), c.line);
}

}  // namespace
}  // namespace winhop::linux_host
