#include "platform/linux/x11/refused_chords.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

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
    for (const Case& c : {Case{m.fn, "D", "Super+D"}, Case{std::uint16_t(m.fn | m.lock | m.numLock), "D", "Super+D"},
                          Case{std::uint16_t(m.fn | m.shift | m.control), "F3", "Super+Ctrl+Shift+F3"},
                          Case{std::uint16_t(m.fn | m.option | (1 << 7)), "↩", "Super+Alt+Mod5+↩"},
                          Case{m.control, "A", "Ctrl+A"}})
        EXPECT_EQ(chordName(c.state, c.label, m), c.name) << c.name;
    EXPECT_EQ(modifierName(m.fn, m), "Super");
    EXPECT_EQ(modifierName(m.control, m), "Ctrl");
}

TEST(RefusedChords, TheLineGivesTheCountAndTheFirstNamesOrAll) {
    EXPECT_EQ(refusedChordsLine({}, "Super", false), "");
    EXPECT_EQ(refusedChordsLine({"Super+D"}, "Super", false), "1 Super chord is held by other programs: Super+D");
    std::vector<std::string> many;
    for (char c = 'A'; c <= 'J'; ++c) many.push_back(std::string("Super+") + c);
    EXPECT_EQ(refusedChordsLine(many, "Super", false),
              "10 Super chords are held by other programs: Super+A, Super+B, Super+C, Super+D, Super+E, "
              "Super+F, Super+G, Super+H, …");
    EXPECT_EQ(refusedChordsLine(many, "Super", true),
              "10 Super chords are held by other programs: Super+A, Super+B, Super+C, Super+D, Super+E, "
              "Super+F, Super+G, Super+H, Super+I, Super+J");
}

}  // namespace
}  // namespace winhop::linux_host
