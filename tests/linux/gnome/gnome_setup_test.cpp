/*
 * Reads and writes lists of strings in the text form gsettings uses, and tries the setup where no
 * extension is installed. Text that is no whole list reads as nullopt, which is kept apart from an
 * empty list.
 */
#include "platform/linux/gnome/gnome_setup.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

using List = std::vector<std::string>;

TEST(GnomeSetup, ReadsTheListsGsettingsPrints) {
    const struct {
        const char* text;
        std::optional<List> list;
    } cases[] = {
        {"@as []", List{}},
        {"[]", List{}},
        {"['a@b']", List{"a@b"}},
        {"['a@b', 'winhop@glidera.com']", List{"a@b", "winhop@glidera.com"}},
        {"[\"it's@x\", 'c\\'d']", List{"it's@x", "c'd"}},
        {"['a@b',]", List{"a@b"}},
        {"", std::nullopt},
        {"['unterminated]", std::nullopt},
        {"['a' 'b']", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readGsettingsList(c.text), c.list) << c.text;
}

TEST(GnomeSetup, WritesAListGsettingsReadsBack) {
    const List items{"a@b", "it's\\odd", "winhop@glidera.com"};
    const std::string text = gsettingsListText(items);
    // Inside single quotes, a quote and a backslash each get a backslash in front, so it's\odd
    // grows by two characters.
    EXPECT_EQ(text, "['a@b', 'it\\'s\\\\odd', 'winhop@glidera.com']");
    // Reading must undo the escaping exactly.
    EXPECT_EQ(readGsettingsList(text), items);
    EXPECT_EQ(gsettingsListText({}), "[]");
}

TEST(GnomeSetup, SaysWhenTheExtensionIsNotInstalled) {
    const auto outcome = setUpGnome({"/nonexistent"});
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("is not installed"), std::string::npos) << outcome.message;
}

}  // namespace
}  // namespace winhop::linux_host
