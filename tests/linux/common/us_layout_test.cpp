#include "platform/linux/common/us_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "keyboard/key_labels.h"
#include "platform/sim/sim_us_layout.h"

namespace winhop::linux_host {
namespace {

TEST(UsLayout, KeysTypeTheirUsCharacterWithNoModifier) {
    UsLayout layout;
    ASSERT_TRUE(layout.ready());
    const std::pair<std::uint16_t, char16_t> cases[] = {
        {0, u'a'},  {16, u'y'}, {6, u'z'},   {12, u'q'},  {18, u'1'},  {29, u'0'},
        {27, u'-'}, {24, u'='}, {33, u'['},  {30, u']'},  {41, u';'},  {39, u'\''},
        {50, u'`'}, {42, u'\\'}, {43, u','}, {47, u'.'},  {44, u'/'},  {49, u' '},
        {36, u'\r'}, {48, u'\t'}, {51, 0x08}, {53, 0x1B},
        // The keypad types digits, as a keypad does on the layout we mirror.
        {82, u'0'}, {83, u'1'}, {89, u'7'}, {92, u'9'}, {65, u'.'}, {67, u'*'}, {75, u'/'},
    };
    for (const auto& [code, character] : cases)
        EXPECT_EQ(layout.characterForKey(code), character) << "virtual key " << code;
    // Keys that type nothing, and codes that name no key.
    for (std::uint16_t code : {122, 126, 115, 114, 63, 127, 200, 0xFFFF})
        EXPECT_EQ(layout.characterForKey(code), std::nullopt) << code;
}

// A person's own layout settings must not leak into the lookup: on a German
// layout the key at y types z.
TEST(UsLayout, TheUsersSelectedLayoutPlaysNoPart) {
    ::setenv("XKB_DEFAULT_LAYOUT", "de", 1);
    ::setenv("XKB_DEFAULT_VARIANT", "nodeadkeys", 1);
    UsLayout layout;
    ::unsetenv("XKB_DEFAULT_LAYOUT");
    ::unsetenv("XKB_DEFAULT_VARIANT");
    EXPECT_EQ(layout.characterForKey(16), u'y');
    EXPECT_EQ(layout.characterForKey(6), u'z');
    // A dead key of other layouts is a plain key here, and leaves nothing
    // behind for the next lookup.
    EXPECT_EQ(layout.characterForKey(50), u'`');
    EXPECT_EQ(layout.characterForKey(0), u'a');
}

// The labels the program shows must not depend on the host it runs on.
TEST(UsLayout, GivesTheSameKeyLabelsAsTheSimulatedLayout) {
    UsLayout real;
    sim::SimUsLayout simulated;
    for (std::int64_t code = 0; code < 128; ++code) {
        if (code == 10) continue;  // the ISO key, which the simulated ANSI keyboard lacks
        EXPECT_EQ(handleEventKeyCode(real, code), handleEventKeyCode(simulated, code)) << code;
    }
}

}  // namespace
}  // namespace winhop::linux_host
