/*
 * Checks the text of the commands built for sway and the way back from a binding event to the
 * action that was bound. An action's role, label and optional window id are written into a quoted
 * command with a nop at its end, and decodeBinding reads the same three out of what sway reports.
 * The tests hold both directions to one strict form: what the builder refuses has no text, and
 * what it would not have written does not decode. The last tests cover the parsers for sway's
 * events and replies and the key names used in chords.
 */
#include "platform/linux/sway/sway_commands.h"

#include <gtest/gtest.h>

#include "platform/linux/sway/sway_events.h"
#include "platform/linux/sway/us_keysym_names.h"
#include "tests/linux/sway/sway_fixtures.h"

namespace winhop::linux_host {
namespace {

using namespace sway_modifier;
namespace cmd = sway_command;

// The command inside a binding, as sway keeps it: the quotes taken off.
std::string boundCommand(const std::string& binding) {
    // The first quote opens the command and the last character closes it, so the two are cut off
    // by position: for a binding ending in "ab" with its quotes, open + 1 is the a and the length
    // comes to 2.
    const std::size_t open = binding.find('"');
    EXPECT_NE(open, std::string::npos) << binding;
    EXPECT_EQ(binding.back(), '"') << binding;
    return binding.substr(open + 1, binding.size() - open - 2);
}

TEST(SwayCommands, WritesBindingsAsSwayReadsThem) {
    // The label goes out as the hex of its UTF-8 bytes, so "a" is 61. A window id adds a focus
    // command in front of the nop.
    EXPECT_EQ(
        cmd::bind(keysymChord(Mod4 | Shift, "a"), {"bind", "a", 12}),
        "bindsym --to-code --no-repeat Mod4+Shift+a \"[con_id=12] focus; nop winhop bind 61\"");
    // The arrow is three bytes in UTF-8, e2 86 91, and so six hex digits. Without a window id the
    // nop stands alone.
    EXPECT_EQ(cmd::bind(keysymChord(Mod4, "Up"), {"type", "↑", std::nullopt}, {.inhibited = true}),
              "bindsym --inhibited --to-code --no-repeat Mod4+Up \"nop winhop type e28691\"");
    // A chord by keycode uses bindcode and goes without --to-code, which has nothing to translate
    // there.
    EXPECT_EQ(cmd::bind(keycodeChord(Mod4 | Control, 38), {"under-pointer", "a", std::nullopt}),
              "bindcode --no-repeat Mod4+Control+38 \"nop winhop under-pointer 61\"");
    EXPECT_EQ(cmd::unbind(keysymChord(Mod4 | Shift, "a")), "unbindsym --to-code Mod4+Shift+a");
    // The unbind repeats --inhibited, since sway looks for a binding with the same flags and
    // reports an error when none matches.
    EXPECT_EQ(cmd::unbind(keysymChord(Mod4, "b"), {.inhibited = true}),
              "unbindsym --inhibited --to-code Mod4+b");
    EXPECT_EQ(cmd::unbind(keycodeChord(Mod4, 38)), "unbindcode Mod4+38");
    EXPECT_EQ(cmd::focus(42), "[con_id=42] focus");
    EXPECT_EQ(cmd::join({"a", "b"}), "a; b");
}

TEST(SwayCommands, MakesBarsThatShowNowhere) {
    std::optional<std::vector<std::string>> bar =
        cmd::hiddenBar("winhop-super-shift", Mod4 | Shift);
    ASSERT_TRUE(bar);
    // Placed on no output before anything else, so its swaybar never draws.
    EXPECT_EQ(bar->front(), "bar winhop-super-shift output winhop-no-output");
    EXPECT_EQ(bar->back(), "bar winhop-super-shift modifier Mod4+Shift");
    EXPECT_NE(std::find(bar->begin(), bar->end(), "bar winhop-super-shift mode hide"), bar->end());
    EXPECT_NE(std::find(bar->begin(), bar->end(), "bar winhop-super-shift tray_output none"),
              bar->end());
    // Retiring takes the modifier away first and then makes the bar invisible; the order is part
    // of the expected value.
    EXPECT_EQ(cmd::retiredBar("winhop-super"),
              (std::vector<std::string>{"bar winhop-super modifier none",
                                        "bar winhop-super mode invisible"}));
    // An id goes into the command unquoted, so a space, a semicolon, a quote, a capital or a
    // letter outside ASCII makes both builders give nothing.
    for (std::string_view id : {"", "bar 1", "a;b", "Upper", "x\"", "ünï"}) {
        EXPECT_FALSE(cmd::hiddenBar(id, Mod4)) << id;
        EXPECT_FALSE(cmd::retiredBar(id)) << id;
    }
    // A bar needs at least one modifier to follow, and a bit that names no modifier is refused
    // rather than dropped.
    EXPECT_FALSE(cmd::hiddenBar("winhop-none", 0));
    EXPECT_FALSE(cmd::hiddenBar("winhop-odd", 0x100));
}

// Any label goes through the command and comes back the same, and no byte of
// it reaches sway as anything but hex.
TEST(SwayCommands, LabelsRoundTripThroughTheNopText) {
    // Holds characters that mean something to sway's parser, such as quotes, semicolons, brackets
    // and $, besides a control character and a label of 64 bytes, the longest accepted.
    const std::vector<std::string> labels = {
        "a",   "Z",  "7", "F12",        "↑",  "⌫", "é", "日本", "a;b",
        "x,y", "\"", "'", "[con_id=1]", "\\", "}", " ", "$mod", std::string(64, 'k'),
        "\x7f"};
    for (const std::string& label : labels) {
        // Each label is tried without a window and with the largest id that fits 32 bits, which
        // must come back without being cut.
        for (std::optional<WindowId> focus :
             {std::optional<WindowId>{}, std::optional<WindowId>{4294967295u}}) {
            const WinhopBindingAction action{"type", label, focus};
            std::optional<std::string> binding = cmd::bind(keysymChord(Mod4, "a"), action);
            ASSERT_TRUE(binding) << label;
            for (char c : boundCommand(*binding))
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                            std::string_view(" []=;_-").find(c) != std::string_view::npos)
                    << label << " gave " << *binding;
            // The two quotes are the ones around the command. A third would end the quoted text
            // early.
            EXPECT_EQ(std::count(binding->begin(), binding->end(), '"'), 2) << *binding;
            EXPECT_EQ(cmd::decodeBinding(boundCommand(*binding)), action) << label;
        }
    }
}

TEST(SwayCommands, RefusesToBuildWhatItCannotMakeSafe) {
    const SwayChord good = keysymChord(Mod4, "a");
    // A role is written as plain text, not hex, so its alphabet and length are limited: a capital,
    // a leading digit, a space or 33 characters is too much.
    for (const std::string& role :
         std::vector<std::string>{"", "Type", "1st", "a b", "a;b", "type\"", std::string(33, 'r')})
        EXPECT_FALSE(cmd::bind(good, {role, "a", std::nullopt})) << role;
    // Empty and 65 bytes fall on either side of the allowed length. The other three are not valid
    // UTF-8: a stray byte, an overlong slash and half of a surrogate pair.
    for (const std::string& label : {std::string(), std::string(65, 'k'), std::string("\xff"),
                                     std::string("\xc0\xaf"), std::string("\xed\xa0\x80")})
        EXPECT_FALSE(cmd::bind(good, {"type", label, std::nullopt})) << label;
    EXPECT_FALSE(cmd::bind(good, {"type", "a", kNoWindow}));
    // Key names must be known and spelled as sway spells them, and keycodes must be plain decimal
    // numbers in range without a leading zero. The bit 0x100 is no modifier.
    for (const SwayChord& chord :
         {keysymChord(Mod4, ""), keysymChord(Mod4, "a;b"), keysymChord(Mod4, "a b"),
          keysymChord(Mod4, "Q"),  // sway's name for it is "q"
          keysymChord(Mod4, "nokey"), keysymChord(Mod4, "a\"; exec x; \""), keysymChord(0x100, "a"),
          SwayChord{Mod4, true, "038"}, SwayChord{Mod4, true, "0"}, SwayChord{Mod4, true, "38;"},
          SwayChord{Mod4, true, "99999"}}) {
        EXPECT_FALSE(cmd::bind(chord, {"type", "a", std::nullopt})) << chord.text();
        // Unbinding refuses the same chords, so neither direction can put odd text into a command.
        EXPECT_FALSE(cmd::unbind(chord)) << chord.text();
    }
}

TEST(SwayCommands, DecodesOnlyExactlyWhatItWrites) {
    // Near misses of the written form: missing parts, spacing that is off by one, odd or
    // upper-case hex, and text before or after. The 130 sixes are good hex but make 65 bytes, one
    // over the label limit, and 4294967296 is one past the largest 32-bit id.
    const std::vector<std::string> notOurs = {
        "",
        "nop",
        "nop winhop",
        "nop winhop type",
        "nop winhop type ",
        "nop winhop type 6",
        "nop winhop type 6g",
        "nop winhop type 6A",  // upper-case hex: not what we write
        "nop winhop Type 61",
        "nop winhop type 61 ",
        " nop winhop type 61",
        "nop winhop  type 61",
        "nop winhop type 61; exec x",
        "nop winhop type 61 62",
        "nop winhop type ff",      // not UTF-8
        "nop winhop type c0af",    // overlong
        "nop winhop type eda080",  // a surrogate
        "nop winhop type " + std::string(130, '6'),
        "nop other type 61",
        "exec nop winhop type 61",
        "[con_id=0] focus; nop winhop type 61",
        "[con_id=01] focus; nop winhop type 61",
        "[con_id=4294967296] focus; nop winhop type 61",
        "[con_id=9] focus;nop winhop type 61",
        "[con_id=9]focus; nop winhop type 61",
        "[con_id=9] kill; nop winhop type 61",
        "[title=x] focus; nop winhop type 61",
        "[con_id=9] focus; [con_id=8] focus; nop winhop type 61",
        "[con_id=-9] focus; nop winhop type 61",
    };
    for (const std::string& command : notOurs)
        EXPECT_FALSE(cmd::decodeBinding(command)) << '"' << command << '"';
}

// Binding events as sway 1.7 sent them, for bindings made with the same
// quoting; and two that are not ours.
TEST(SwayCommands, DecodesRealBindingEvents) {
    std::vector<std::optional<WinhopBindingAction>> decoded;
    std::vector<std::uint32_t> modifiers;
    for (const std::string& line : testing::fixtureLines("binding_events.jsonl")) {
        std::optional<SwayBindingEvent> event = parseSwayBindingEvent(line);
        ASSERT_TRUE(event) << line;
        EXPECT_EQ(event->change, "run");
        EXPECT_EQ(event->inputType, "keyboard");
        decoded.push_back(cmd::decodeBinding(event->command));
        modifiers.push_back(event->modifiers);
    }
    // The entries below are read by index, so a fixture with a different number of lines has to
    // stop the test here.
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0], (WinhopBindingAction{"switch", "↑", 9}));
    EXPECT_EQ(modifiers[0], Shift);
    EXPECT_EQ(decoded[1], (WinhopBindingAction{"type", "a", std::nullopt}));
    // Both have the right opening words, but what follows is not hex, so they count as somebody
    // else's bindings.
    EXPECT_FALSE(cmd::decodeBinding("[con_id=8] focus; nop winhop u \"7d"));
    EXPECT_FALSE(cmd::decodeBinding("nop winhop a\\\\b c"));
}

TEST(SwayEvents, ReadsBarStatesTicksAndCommandReplies) {
    std::vector<std::optional<SwayBarStateEvent>> states;
    for (const std::string& line : testing::fixtureLines("bar_state_events.jsonl"))
        states.push_back(parseSwayBarStateEvent(line));
    ASSERT_EQ(states.size(), 2u);
    // Both must have parsed before either is dereferenced below.
    ASSERT_TRUE(states[0] && states[1]);
    EXPECT_EQ(states[0]->id, "winhop-s");
    EXPECT_TRUE(states[0]->visibleByModifier);
    EXPECT_FALSE(states[1]->visibleByModifier);

    std::optional<SwayTickEvent> tick = parseSwayTickEvent(R"({ "first": true, "payload": "" })");
    ASSERT_TRUE(tick);
    EXPECT_TRUE(tick->first);
    EXPECT_EQ(parseSwayShutdownEvent(R"({"change": "exit"})"), "exit");

    std::optional<std::vector<SwayCommandResult>> reply = parseSwayCommandReply(
        R"([{"success": true}, {"success": false, "parse_error": false,
            "error": "Could not find binding `Mod4+b` for the given flags"}])");
    ASSERT_TRUE(reply);
    // One reply holds a result for each command that was sent, in order, so a failure in the
    // second leaves the first a success.
    ASSERT_EQ(reply->size(), 2u);
    EXPECT_TRUE((*reply)[0].success);
    EXPECT_FALSE((*reply)[1].success);
    EXPECT_NE((*reply)[1].error.find("Mod4+b"), std::string::npos);

    std::string error;
    // Besides empty and incomplete input, a number as the id or as the flag is refused: values are
    // not converted to the expected type.
    for (const char* junk : {"", "[]", "{}", "{\"id\": 3, \"visible_by_modifier\": true}",
                             "{\"id\": \"b\", \"visible_by_modifier\": 1}"}) {
        EXPECT_FALSE(parseSwayBarStateEvent(junk, &error)) << junk;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(parseSwayBindingEvent(R"({"change": "run", "binding": {"command": 7}})"));
    EXPECT_FALSE(parseSwayCommandReply(R"([{"success": "yes"}])"));
    EXPECT_FALSE(parseSwayCommandReply(R"({"success": true})"));
}

// The chords for physical keys: their US keysym names, which a bindsym
// --to-code takes and the builder accepts as they are.
TEST(SwayCommands, NamesPhysicalKeysAsAUsKeyboardDoes) {
    UsKeysymNames names;
    ASSERT_TRUE(names.ready());
    // These are XKB keycodes, 8 above the kernel's own numbers: the a key is 30 there and 38 here.
    const std::vector<std::pair<std::uint32_t, std::string>> keys = {
        {38, "a"},           {10, "1"},     {19, "0"},     {67, "F1"},
        {96, "F12"},         {111, "Up"},   {116, "Down"}, {22, "BackSpace"},
        {34, "bracketleft"}, {49, "grave"}, {65, "space"}, {36, "Return"}};
    for (const auto& [keycode, name] : keys) {
        EXPECT_EQ(names.name(keycode), name) << keycode;
        // Each name also goes through the builder, so a name that bind would refuse shows up here
        // and not when the key is bound.
        EXPECT_TRUE(cmd::bind(keysymChord(Mod4, name), {"type", "x", std::nullopt})) << name;
    }
    // Keycodes outside the keyboard's range give no name instead of a made-up one.
    EXPECT_FALSE(names.name(0));
    EXPECT_FALSE(names.name(100000));
}

}  // namespace
}  // namespace winhop::linux_host
