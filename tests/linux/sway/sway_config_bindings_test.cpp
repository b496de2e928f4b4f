/*
 * Checks how a sway configuration is read to learn which key chords it already holds. The text
 * comes out of a GET_CONFIG reply, is walked line by line with its variables, blocks, modes and
 * includes, and ends as a list of bindings, a list of included files and a list of problems.
 * Included files come through a reader function passed in by the caller, so most tests answer from
 * memory and the last one reads a real directory. Lines that cannot be understood become problems
 * and do not stop the rest from being read.
 */
#include "platform/linux/sway/sway_config_bindings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/linux/sway/sway_fixtures.h"

namespace winhop::linux_host {
namespace {

using namespace sway_modifier;

// Takes the key by value so that the tables below can stay short.
SwayChord sym(std::uint32_t modifiers, std::string key) { return keysymChord(modifiers, key); }

std::string debianConfig() {
    std::string error;
    std::optional<std::string> text =
        swayConfigText(testing::fixture("get_config_debian.json"), &error);
    EXPECT_TRUE(text) << error;
    // Falls back to empty text after a failed EXPECT, so the caller goes on and reports its own
    // mismatches instead of dereferencing nothing.
    return text.value_or("");
}

// What GET_CONFIG gave on Debian 12: its stock configuration, which binds
// most Super chords.
TEST(SwayConfigBindings, ReadsDebiansStockConfiguration) {
    std::vector<std::string> patterns;
    // Notes what was asked for and returns no files, so the bindings counted below come from the
    // main file alone.
    SwayIncludeReader reader = [&](const std::string& pattern, const std::string& directory) {
        patterns.push_back(pattern + " in " + directory);
        return std::vector<SwayIncludedFile>{};
    };
    const SwayConfigBindings config =
        parseSwayConfigBindings(debianConfig(), "/etc/sway/config", reader);
    EXPECT_TRUE(config.problems.empty()) << config.problems.front();
    EXPECT_EQ(config.bindings.size(), 53u);
    EXPECT_EQ(patterns, (std::vector<std::string>{"/etc/sway/config-vars.d/* in /etc/sway",
                                                  "/etc/sway/config.d/* in /etc/sway"}));
    for (const SwayChord& chord : {sym(Mod4, "Return"), sym(Mod4 | Shift, "q"), sym(Mod4, "d"),
                                   sym(Mod4, "h"),  // through $left
                                   sym(Mod4 | Shift, "Left"), sym(Mod4, "0"),
                                   sym(Mod4 | Shift, "space"), sym(Mod4, "minus"), sym(Mod4, "r")})
        EXPECT_TRUE(config.holds(chord)) << chord.text();
    // Chords are compared by the way they are written: 36 is the Return key's number, yet it does
    // not match a binding made on the name Return.
    for (const SwayChord& chord : {sym(Mod4, "x"), sym(Mod4 | Control, "Return"),
                                   sym(0, "Return"),  // the resize mode's, not the default mode's
                                   sym(0, "Left"), keycodeChord(Mod4, 36)})
        EXPECT_FALSE(config.holds(chord)) << chord.text();

    // Dereferencing front() needs at least one binding on the chord. The command is checked whole,
    // as its quotes and commas must come through untouched.
    const SwayConfigBinding& exitBinding = *config.holding(sym(Mod4 | Shift, "e")).front();
    EXPECT_EQ(exitBinding.command,
              "exec swaynag -t warning -m 'You pressed the exit shortcut. Do you really want to "
              "exit sway? This will end your Wayland session.' -B 'Yes, exit sway' 'swaymsg exit'");
    EXPECT_EQ(exitBinding.where, "/etc/sway/config:87");
    EXPECT_EQ(config.holding(sym(Mod4, "Return")).front()->command, "exec foot");
}

TEST(SwayConfigBindings, FindsTheTextAndThePathInTheReplies) {
    // GET_VERSION as sway 1.7 answered it.
    EXPECT_EQ(swayLoadedConfigPath(R"({"human_readable": "1.7", "variant": "sway", "major": 1,
        "minor": 7, "patch": 0, "loaded_config_file_name": "\/etc\/sway\/config"})"),
              "/etc/sway/config");
    std::string error;
    // A config value that is not a string is refused, with the key named in the error.
    EXPECT_FALSE(swayConfigText(R"({"config": 3})", &error));
    EXPECT_NE(error.find("config"), std::string::npos);
    EXPECT_FALSE(swayLoadedConfigPath("[]"));
}

TEST(SwayConfigBindings, ReadsFlagsBlocksModesAndVariables) {
    const std::string text = R"(# a comment with bindsym Mod4+c in it
set $mod Mod4
set $modifier Mod1
set $cmd nop \
    joined
BindSym --release --locked $mod+A exec one
bindsym --inhibited --no-repeat --no-warn --input-device=1:1:AT_keyboard $modifier+b exec two
bindsym --to-code $mod+Shift+Q kill
bindcode --to-code $mod+38 $cmd
bindsym $mod+button3 --whole-window floating toggle
bindsym --whole-window $mod+button2 nop button-two
bindsym --border --exclude-titlebar $mod+button1 move
bindsym $$mod+z nop dollar
bindsym {
    $mod+t exec three
    --release $mod+u exec four
}
bindsym --locked
{
    XF86AudioMute exec mute
}
mode "resize" {
    bindsym $mod+v exec not-default
    bindsym {
        $mod+w exec nested
    }
}
mode --pango_markup default bindsym $mod+y exec default-mode
bindsym --frobnicate $mod+p exec unknown-flag
bindsym $mod+nokey exec bad-key
bindcode $mod+x38 exec bad-code
bindsym $mod+q
bar {
    bindsym button1 nop bar
    colors {
        statusline #ffffff
    }
}
bindsym $mod+Return exec last
)";
    const SwayConfigBindings config = parseSwayConfigBindings(text, "/home/p/.config/sway/config");
    std::map<std::string, const SwayConfigBinding*> byCommand;
    // Points into config.bindings, which is const and outlives the map. Commands in the text are
    // unique, as a repeated one would replace the earlier entry.
    for (const SwayConfigBinding& b : config.bindings) byCommand[b.command] = &b;

    // Needed before the [] below, which would insert a null pointer for a missing command. The
    // later at() calls throw instead.
    ASSERT_TRUE(byCommand.count("exec one"));
    // The line says BindSym and A: the command's name is matched in either case and the letter is
    // stored in lower case.
    EXPECT_EQ(byCommand["exec one"]->chord, sym(Mod4, "a"));
    EXPECT_TRUE(byCommand["exec one"]->release);
    EXPECT_TRUE(byCommand["exec one"]->locked);
    EXPECT_FALSE(byCommand["exec one"]->noRepeat);

    const SwayConfigBinding& two = *byCommand.at("exec two");
    EXPECT_EQ(two.chord, sym(Mod1, "b"));  // $modifier, not $mod followed by "ifier"
    EXPECT_TRUE(two.inhibited && two.noRepeat && two.noWarn);
    EXPECT_EQ(two.inputDevice, "1:1:AT_keyboard");

    EXPECT_EQ(byCommand.at("kill")->chord, sym(Mod4 | Shift, "q"));
    EXPECT_TRUE(byCommand.at("kill")->toCode);
    // The command comes from $cmd, whose value runs over two lines joined by a backslash into "nop
    // joined".
    EXPECT_EQ(byCommand.at("nop joined")->chord, keycodeChord(Mod4, 38));
    EXPECT_FALSE(byCommand.at("nop joined")->toCode);  // means nothing for bindcode
    // Flags count only before the keys: after them they are the command's.
    EXPECT_TRUE(byCommand.at("--whole-window floating toggle")->mouse);
    // The flag stands after the keys on that line, so it stays in the command text and sets
    // nothing.
    EXPECT_FALSE(byCommand.at("--whole-window floating toggle")->wholeWindow);
    EXPECT_TRUE(byCommand.at("nop button-two")->wholeWindow);
    EXPECT_TRUE(byCommand.at("move")->border && byCommand.at("move")->excludeTitlebar);
    EXPECT_EQ(byCommand.at("exec three")->chord, sym(Mod4, "t"));
    EXPECT_TRUE(byCommand.at("exec four")->release);
    // The flag stands on the bindsym line and the brace on the next, and it still applies to the
    // binding inside the block.
    EXPECT_TRUE(byCommand.at("exec mute")->locked);
    EXPECT_EQ(byCommand.at("exec mute")->chord, sym(0, "XF86AudioMute"));
    EXPECT_EQ(byCommand.at("exec default-mode")->chord, sym(Mod4, "y"));
    // Lines are counted as they stand in the file, so the backslash continuation counts as two and
    // this binding is on the 39th.
    EXPECT_EQ(byCommand.at("exec last")->where, "/home/p/.config/sway/config:39");
    // Bindings of the resize mode and the bar block are left out without a complaint, while the
    // others in this list are errors.
    for (const char* absent : {"exec not-default", "exec nested", "nop bar", "nop dollar",
                               "exec unknown-flag", "exec bad-key", "exec bad-code"})
        EXPECT_FALSE(byCommand.count(absent)) << absent;
    // "$$mod" is the text "$mod", no key.
    EXPECT_EQ(config.problems.size(), 5u);
    for (const std::string& problem : config.problems)
        EXPECT_NE(problem.find(":"), std::string::npos);

    // Mouse bindings never hold a keyboard chord.
    EXPECT_FALSE(config.holds(sym(Mod4, "button3")));
    EXPECT_TRUE(config.holds(sym(Mod4, "a")));
}

TEST(SwayConfigBindings, FollowsIncludesInOrderAndOnce) {
    std::map<std::string, std::string> files = {
        {"/c/vars", "set $mod Mod1\ninclude /c/vars\n"},  // includes itself: read once
        {"/c/d/10-keys", "bindsym $mod+k exec k\ninclude /c/d/*\n"},
        {"/c/d/20-more", "bindsym $mod+m exec m\n"},
    };
    std::vector<std::string> asked;
    SwayIncludeReader reader = [&](const std::string& pattern, const std::string& directory) {
        asked.push_back(pattern + " in " + directory);
        std::vector<SwayIncludedFile> out;
        // The map is sorted by path, so a pattern gives its files in name order, as a shell would.
        // Comparing with rfind at position 0 asks whether the path starts with the part before the
        // star.
        for (const auto& [path, text] : files)
            if (path == pattern || (pattern.back() == '*' &&
                                    path.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0))
                out.push_back({path, text});
        return out;
    };
    const SwayConfigBindings config = parseSwayConfigBindings(
        "set $mod Mod4\ninclude /c/vars\ninclude /c/d/*\nbindsym $mod+z exec z\n", "/c/config",
        reader);
    // 10-keys includes its own directory, so 20-more is read from inside it. When the outer
    // include comes to 20-more it has been read already and is skipped, as is the second /c/vars.
    EXPECT_EQ(config.included,
              (std::vector<std::string>{"/c/vars", "/c/d/10-keys", "/c/d/20-more"}));
    EXPECT_TRUE(config.holds(sym(Mod1, "k")));  // the included file's $mod
    EXPECT_TRUE(config.holds(sym(Mod1, "m")));
    // The include changed $mod from Mod4 to Mod1, and the change holds for the lines after it in
    // the main file too.
    EXPECT_TRUE(config.holds(sym(Mod1, "z")));
    EXPECT_FALSE(config.holds(sym(Mod4, "z")));
    EXPECT_TRUE(config.problems.empty());
    // Each include is relative to the file that names it.
    EXPECT_EQ(asked, (std::vector<std::string>{"/c/vars in /c", "/c/vars in /c", "/c/d/* in /c",
                                               "/c/d/* in /c/d"}));
}

TEST(SwayConfigBindings, ReadsIncludesFromDiskWithoutRunningCommands) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space and the apostrophe in the path must survive whatever expands the patterns.
    const std::string root = dir.path().toStdString() + "/it's here";
    std::filesystem::create_directories(root + "/config.d");
    // b is written before a, so the order expected below is by name and not by age. Each stream is
    // a temporary that closes at the end of its statement, so the files are complete before they
    // are read.
    std::ofstream(root + "/config.d/b.conf") << "bindsym Mod4+b exec b\n";
    std::ofstream(root + "/config.d/a.conf") << "bindsym Mod4+a exec a\n";
    const std::string marker = root + "/ran";
    // The middle include would create the marker file if its $(...) were run. The last pattern
    // matches no file and must add nothing to the list.
    const std::string text =
        "include config.d/*.conf\ninclude $(touch '" + marker + "')\ninclude config.d/none-*\n";
    const SwayConfigBindings config =
        parseSwayConfigBindings(text, root + "/config", readSwayIncludes);
    EXPECT_EQ(config.included,
              (std::vector<std::string>{root + "/config.d/a.conf", root + "/config.d/b.conf"}));
    EXPECT_TRUE(config.holds(sym(Mod4, "a")));
    EXPECT_TRUE(config.holds(sym(Mod4, "b")));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace winhop::linux_host
