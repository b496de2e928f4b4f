#include "keyboard/key_labels.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_us_layout.h"

namespace winhop::test {
namespace {

struct LabelCase {
    std::int64_t code;
    std::u16string label;
};

class KeyLabelTest : public ::testing::TestWithParam<LabelCase> {};

std::string codeName(const ::testing::TestParamInfo<LabelCase>& info) {
    return "code" + std::to_string(info.param.code);
}

TEST_P(KeyLabelTest, GivesTheLabelOfTheKey) {
    sim::SimUsLayout layout;
    EXPECT_EQ(handleEventKeyCode(layout, GetParam().code), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(SpecialTable, KeyLabelTest, ::testing::Values(
    LabelCase{123, u"\u2190"}, LabelCase{115, u"\u2190"}, LabelCase{124, u"\u2192"},
    LabelCase{119, u"\u2192"}, LabelCase{125, u"\u2193"}, LabelCase{121, u"\u2193"},
    LabelCase{126, u"\u2191"}, LabelCase{116, u"\u2191"}, LabelCase{36, u"\u21A9"},
    LabelCase{76, u"\u21A9"}, LabelCase{48, u"\u21E5"}, LabelCase{49, u"_"},
    LabelCase{51, u"\u232B"}, LabelCase{117, u"\u232B"}, LabelCase{53, u"\u238B"},
    LabelCase{122, u"F1"}, LabelCase{120, u"F2"}, LabelCase{99, u"F3"}, LabelCase{118, u"F4"},
    LabelCase{96, u"F5"}, LabelCase{97, u"F6"}, LabelCase{98, u"F7"}, LabelCase{100, u"F8"},
    LabelCase{101, u"F9"}, LabelCase{109, u"F10"}, LabelCase{103, u"F11"},
    LabelCase{111, u"F12"}), codeName);

INSTANTIATE_TEST_SUITE_P(EnglishLayout, KeyLabelTest, ::testing::Values(
    LabelCase{0, u"A"}, LabelCase{1, u"S"}, LabelCase{6, u"Z"}, LabelCase{18, u"1"},
    LabelCase{29, u"0"}, LabelCase{27, u"-"}, LabelCase{41, u";"}, LabelCase{50, u"`"},
    LabelCase{42, u"\\"}, LabelCase{82, u"0"}, LabelCase{67, u"*"},
    // Beyond F12 the table has nothing and the layout types no character.
    LabelCase{105, u"?"}, LabelCase{64, u"?"},
    // The table is matched on the whole code; the layout sees its low 16 bits.
    LabelCase{0x10000 + 123, u"?"}, LabelCase{0x10000 + 0, u"A"}), codeName);

// A layout that types what it is told, to see what the label makes of it.
class FixedLayout : public EnglishLayout {
public:
    explicit FixedLayout(std::optional<char16_t> c) : c_(c) {}
    std::optional<char16_t> characterForKey(std::uint16_t) override { return c_; }

private:
    std::optional<char16_t> c_;
};

TEST(KeyLabelCharacters, KeepOneUnitCapitalisedAndNeverAnInvisibleOne) {
    const std::pair<std::optional<char16_t>, std::u16string> cases[] = {
        {u'q', u"Q"},        {u'Q', u"Q"},          {u'7', u"7"},
        {u'\u00E9', u"\u00C9"},                     // é is a letter with a capital
        {u'\u00F7', u"\u00F7"},                     // ÷ is not
        {u'\u0161', u"A"},                          // only the low eight bits count
        {std::nullopt, u"?"}, {u'\r', u"?"},        {u'\u007F', u"?"},
    };
    for (const auto& [character, label] : cases) {
        FixedLayout layout(character);
        EXPECT_EQ(handleEventKeyCode(layout, 0), label);
    }
}

}  // namespace
}  // namespace winhop::test
