#include "tools/winhop/preference_report.h"

#include <gtest/gtest.h>

#include <map>

#include "keyboard/modifier_flags.h"

namespace winhop::cli {
namespace {

using Problem = PreferenceReading::Problem;

// The file's values, as the store hands them out; it records any write.
class Store : public PreferencesStore {
public:
    std::map<std::string, PreferenceValue, std::less<>> values;
    bool written = false;
    std::optional<PreferenceValue> copyAppValue(std::string_view key) override {
        const auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void setAppValue(std::string_view, std::int32_t) override { written = true; }
    bool synchronize() override { return written = true; }
    bool preferencesFileExists() override { return true; }
};

struct Case {
    const char* name;
    std::optional<PreferenceValue> stored;
    std::uint64_t mask;
    Problem problem;
};

class TypeKeyReading : public ::testing::TestWithParam<Case> {};

TEST_P(TypeKeyReading, ReadsAsStartUpDoesAndNamesTheProblem) {
    const Case& c = GetParam();
    Store store;
    if (c.stored) store.values.emplace("TypeKey", *c.stored);
    const auto readings = readPreferences(store);
    ASSERT_EQ(readings.size(), 4u);
    EXPECT_EQ(readings[0].key, "TypeKey");
    EXPECT_EQ(readings[0].mask, c.mask);
    EXPECT_EQ(readings[0].problem, c.problem);
    EXPECT_FALSE(store.written);
    const auto line = problemLine(readings[0], "/p.conf");
    EXPECT_EQ(line.has_value(), c.problem != Problem::None);
    if (line) {
        EXPECT_EQ(line->rfind("TypeKey", 0), 0u) << *line;
        EXPECT_NE(line->find("/p.conf"), std::string::npos) << *line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, TypeKeyReading,
    ::testing::Values(
        Case{"number", PreferenceValue{std::int32_t{1}}, kFlagSecondaryFn, Problem::None},
        Case{"text_digit", PreferenceValue{u"2"}, kFlagControl, Problem::None},
        Case{"text_with_blanks", PreferenceValue{u" 3 "}, kFlagAlternate, Problem::None},
        Case{"missing", std::nullopt, kFlagShift, Problem::Missing},
        Case{"letters", PreferenceValue{u"abc"}, kFlagShift, Problem::NotANumber},
        Case{"digit_and_letters", PreferenceValue{u"2x"}, kFlagControl, Problem::NotANumber},
        Case{"code_4", PreferenceValue{std::int32_t{4}}, 0, Problem::NoModifier},
        Case{"code_minus_1", PreferenceValue{u"-1"}, 0, Problem::NoModifier}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ProblemLine, NamesTheKeyAndTheModifierItReadsAs) {
    Store store;
    store.values.emplace("TypeKey", PreferenceValue{u"super"});
    store.values.emplace("SetKey_ActiveWindow", PreferenceValue{std::int32_t{0}});
    store.values.emplace("SetKey_SafariTab", PreferenceValue{std::int32_t{9}});
    const auto r = readPreferences(store);
    EXPECT_EQ(*problemLine(r[0], "/p.conf"),
              "TypeKey = \"super\" in /p.conf is not a number: it reads as 0 (Shift)");
    EXPECT_FALSE(problemLine(r[1], "/p.conf"));
    EXPECT_EQ(*problemLine(r[2], "/p.conf"),
              "SetKey_UnderMouse is missing or unreadable in /p.conf: it reads as 0 (Shift)");
    EXPECT_EQ(*problemLine(r[3], "/p.conf"),
              "SetKey_SafariTab = 9 in /p.conf names no modifier (0 Shift, 1 Super, 2 Control, 3 Alt): "
              "that role is off");
    EXPECT_EQ(describe(r[1]), "SetKey_ActiveWindow = \"0\": 0 (Shift), binds the focused window");
}

TEST(ReadyLine, NamesTheModifiersThePreferencesChose) {
    EXPECT_EQ(readyLine(kFlagSecondaryFn, kFlagShift, kFlagControl),
              "ready; hold Super and type a key string; Super+Shift binds the focused window, "
              "Super+Control the window under the pointer");
    EXPECT_EQ(readyLine(kFlagControl, kFlagAlternate, 0),
              "ready; hold Control and type a key string; Control+Alt binds the focused window");
    EXPECT_EQ(readyLine(kFlagSecondaryFn, 0, kFlagShift),
              "ready; hold Super and type a key string; Super+Shift binds the window under the pointer");
    EXPECT_NE(readyLine(0, kFlagShift, kFlagControl).find("TypeKey names no modifier"), std::string::npos);
}

}  // namespace
}  // namespace winhop::cli
