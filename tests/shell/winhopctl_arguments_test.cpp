/*
 * Checks how winhopctl turns its command line into a command, and the command into the map it
 * sends. A table of argument lists runs through one parameterised test, which checks the kind
 * first and then only what that kind carries; the usage text and the map have tests of their own.
 */
#include <gtest/gtest.h>

#include "tools/winhopctl/arguments.h"

namespace winhop::ctl {
namespace {

using Kind = ParsedArguments::Kind;

struct Case {
    QStringList arguments;
    Kind kind;
    QString type;
    // Tells an omitted string from an empty one: `see` has none, while `set ""` has one that is
    // empty.
    bool hasStr;
    QString str;
};

class ParseArguments : public ::testing::TestWithParam<Case> {};

TEST_P(ParseArguments, GivesTheCommandOrAnError) {
    const Case& c = GetParam();
    const ParsedArguments parsed = parseArguments(c.arguments);
    // An assertion rather than an expectation, because the checks below depend on the kind; the
    // message shows the arguments and the parser's own error.
    ASSERT_EQ(parsed.kind, c.kind) << c.arguments.join(' ').toStdString() << ": "
                                   << parsed.error.toStdString();
    if (c.kind == Kind::Error) {
        // An error has to explain itself, and on a single line.
        EXPECT_FALSE(parsed.error.isEmpty());
        EXPECT_FALSE(parsed.error.contains('\n'));
        return;
    }
    // Help, version and list are settled by their kind alone, so the command is compared only for
    // something to send.
    if (c.kind != Kind::Send) return;
    EXPECT_EQ(parsed.command.type, c.type);
    EXPECT_EQ(parsed.command.hasStr, c.hasStr);
    EXPECT_EQ(parsed.command.str, c.str);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ParseArguments,
    ::testing::Values(
        Case{{"see"}, Kind::Send, "see", false, ""},
        Case{{"quit"}, Kind::Send, "quit", false, ""},
        Case{{"set", "A"}, Kind::Send, "set", true, "A"},
        Case{{"call", "F3"}, Kind::Send, "call", true, "F3"},
        // Letters are key labels: upper case, whatever was typed.
        Case{{"set", "ab"}, Kind::Send, "set", true, "AB"},
        Case{{"call", "f3"}, Kind::Send, "call", true, "F3"},
        Case{{"set", QString::fromUtf8("\xe2\x86\x91z")}, Kind::Send, "set", true,
             QString::fromUtf8("\xe2\x86\x91Z")},
        // An empty key string given on purpose unbinds the target.
        Case{{"set", ""}, Kind::Send, "set", true, ""},
        Case{{"keyboard", "yes"}, Kind::Send, "keyboard", true, "yes"},
        Case{{"keyboard", "no"}, Kind::Send, "keyboard", true, "no"},
        Case{{"--help"}, Kind::Help, "", false, ""},
        Case{{"-h"}, Kind::Help, "", false, ""},
        Case{{}, Kind::Error, "", false, ""},
        Case{{"set"}, Kind::Error, "", false, ""},
        Case{{"set", "A", "B"}, Kind::Error, "", false, ""},
        Case{{"call"}, Kind::Error, "", false, ""},
        Case{{"see", "A"}, Kind::Error, "", false, ""},
        Case{{"quit", "now"}, Kind::Error, "", false, ""},
        Case{{"keyboard"}, Kind::Error, "", false, ""},
        Case{{"keyboard", "Yes"}, Kind::Error, "", false, ""},
        Case{{"keyboard", "on"}, Kind::Error, "", false, ""},
        Case{{"Set", "A"}, Kind::Error, "", false, ""},
        Case{{"--help", "set"}, Kind::Error, "", false, ""},
        Case{{"bind", "A"}, Kind::Error, "", false, ""},
        Case{{"list"}, Kind::List, "", false, ""},
        Case{{"list", "all"}, Kind::Error, "", false, ""},
        Case{{"--version"}, Kind::Version, "", false, ""}),
    // The index keeps names apart; the words say which case it is.
    [](const ::testing::TestParamInfo<Case>& i) {
        // GoogleTest wants unique names made of ASCII letters, digits and underscores, so other
        // characters are dropped. `set A` at index 2 becomes `2_set_A`, `--help` at index 10
        // becomes `10_help`, and the empty argument list at index 12 is just `12`.
        std::string name = std::to_string(i.index);
        for (const QString& word : i.param.arguments) {
            name += '_';
            for (QChar c : word)
                if (c.isLetterOrNumber() && c.unicode() < 128) name += static_cast<char>(c.unicode());
        }
        return name;
    });

TEST(Usage, ShowsTheArrowAsOneCharacter) {
    EXPECT_TRUE(usageText().contains(QChar(0x2191) + QStringLiteral("B"))) << usageText().toStdString();
    // The arrow's UTF-8 form starts with the byte E2. Finding that as a character would mean the
    // bytes had been read one by one as Latin-1.
    EXPECT_FALSE(usageText().contains(QChar(0x00E2)));
}

TEST(UserInfo, CarriesTypeAndOnlyTheStrThatWasGiven) {
    // Without a string the `str` key is absent altogether; with an empty one it is present and
    // empty, as the next line expects.
    EXPECT_EQ(userInfoFor({"see", false, ""}), (QVariantMap{{"type", "see"}}));
    EXPECT_EQ(userInfoFor({"set", true, ""}), (QVariantMap{{"type", "set"}, {"str", ""}}));
    EXPECT_EQ(userInfoFor({"call", true, "A"}), (QVariantMap{{"type", "call"}, {"str", "A"}}));
}

}  // namespace
}  // namespace winhop::ctl
