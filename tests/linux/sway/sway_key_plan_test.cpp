#include "platform/linux/sway/sway_key_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "keyboard/key_codes.h"
#include "keyboard/modifier_flags.h"
#include "platform/linux/common/us_layout.h"
#include "platform/linux/sway/sway_key_roles.h"
#include "platform/linux/sway/sway_keysym_translation.h"
#include "platform/linux/sway/sway_modifier_bars.h"

namespace winhop::linux_host {
namespace {

using namespace sway_modifier;
constexpr std::uint64_t kFn = kFlagSecondaryFn;

// Roles and flags: each way back, the names in one order, nothing else read.
TEST(SwayKeyRoles, RolesNameTheFlagsBothWays) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {kFn, "fn"},
        {kFn | kFlagShift, "fn-shift"},
        {kFn | kFlagControl | kFlagAlternate, "fn-control-option"},
        {kFlagShift, "shift"},
    };
    for (const auto& [flags, role] : cases) {
        EXPECT_EQ(roleForFlags(flags), role);
        EXPECT_EQ(flagsForRole(role), flags) << role;
    }
    EXPECT_FALSE(roleForFlags(0));
    EXPECT_FALSE(roleForFlags(kFn | kFlagCommand));  // sway has no command key
    for (const char* bad : {"", "fn-", "-fn", "shift-fn", "fn-fn", "fn-shiftx", "FN", "fn--shift"})
        EXPECT_FALSE(flagsForRole(bad)) << bad;
    EXPECT_EQ(swayModifiersForFlags(kFn | kFlagShift | kFlagAlternate | kFlagCommand),
              Mod4 | Shift | Mod1);
    EXPECT_EQ(flagsForSwayModifiers(Mod4 | Control | Mod2 | Lock), kFn | kFlagControl);
    EXPECT_EQ(chordDisplayName(kFn | kFlagShift | kFlagControl, "Q"), "Super+Ctrl+Shift+Q");
}

// The type modifier's bar and one with each set modifier; a set modifier
// counts only with the type modifier held, as the logic reads them.
TEST(SwayModifierBars, FlagsFromTheBarsThatShow) {
    SwayModifierBars bars;
    bars.follow(kFn, kFlagShift | kFlagControl | kFlagCommand);
    ASSERT_EQ(bars.bars().size(), 3u);
    EXPECT_EQ(bars.bars()[0].id, "winhop-fn");
    EXPECT_EQ(bars.bars()[1].id, "winhop-fn-shift");
    EXPECT_EQ(bars.bars()[1].modifiers, Mod4 | Shift);
    EXPECT_EQ(bars.setModifiers(), kFlagShift | kFlagControl);

    EXPECT_FALSE(bars.apply({"bar-0", true}));  // the person's own bar
    EXPECT_TRUE(bars.apply({"winhop-fn", true}));
    EXPECT_EQ(bars.flags(), kFn);
    bars.apply({"winhop-fn-shift", true});
    EXPECT_EQ(bars.flags(), kFn | kFlagShift);
    // Super let go first: its bar hides before Shift's does, and the
    // flags say nothing is held at once.
    bars.apply({"winhop-fn", false});
    EXPECT_EQ(bars.flags(), 0u);
    bars.hideAll();
    bars.apply({"winhop-fn", true});
    EXPECT_EQ(bars.flags(), kFn);

    const std::vector<std::string> made = bars.makeCommands();
    EXPECT_TRUE(std::count(made.begin(), made.end(), "bar winhop-fn-shift modifier Mod4+Shift"));
    EXPECT_TRUE(std::count(made.begin(), made.end(), "bar winhop-fn output winhop-no-output"));
    const std::vector<std::string> retired = bars.retireCommands();
    EXPECT_TRUE(std::count(retired.begin(), retired.end(), "bar winhop-fn-control mode invisible"));

    bars.follow(kFlagCommand, kFlagShift);  // no sway modifier: nothing watched
    EXPECT_TRUE(bars.bars().empty());
    EXPECT_EQ(bars.flags(), 0u);
}

class SwayKeyPlanTest : public ::testing::Test {
protected:
    SwayKeyPlanTest() { keys = swayLabelledKeys(layout, names); }

    const SwayLabelledKey& key(const std::string& label) {
        return *std::find_if(keys.begin(), keys.end(),
                             [&](const SwayLabelledKey& k) { return k.label == label; });
    }
    SwayKeyPlan plan(std::uint64_t set, const std::string& config = {},
                     const std::map<std::string, WindowId>* firstKeys = nullptr) {
        user = parseSwayConfigBindings(config, "/home/me/.config/sway/config");
        SwayKeyPlanRequest request;
        request.typeModifier = kFn;
        request.setModifiers = set;
        // The logic's answer: every key under the type modifier but Delete
        // in switch mode.
        request.swallows = [this](std::uint64_t flags, std::int64_t vk) {
            asked.emplace_back(flags, vk);
            const bool isDelete = vk == vk::Delete || vk == vk::ForwardDelete;
            return (flags & kFn) && (!isDelete || (flags & kFlagShift));
        };
        request.user = &user;
        request.firstKeys = firstKeys;
        return planSwayKeys(keys, request);
    }

    UsLayout layout;
    UsKeysymNames names;
    std::vector<SwayLabelledKey> keys;
    SwayConfigBindings user;
    std::vector<std::pair<std::uint64_t, std::int64_t>> asked;
};

TEST_F(SwayKeyPlanTest, LabelledKeysHaveTheirUsKeysymsAndLabels) {
    ASSERT_TRUE(layout.ready() && names.ready());
    EXPECT_EQ(key("A").keysym, "a");
    EXPECT_EQ(key("A").virtualKey, 0 /* A */);
    EXPECT_EQ(key("[").keysym, "bracketleft");
    EXPECT_EQ(key("\u21A9").keysym, "Return");  // ↩
    EXPECT_EQ(key("F12").keysym, "F12");
    EXPECT_EQ(key("\u232B").keysym, "BackSpace");  // ⌫
    EXPECT_EQ(key("_").keysym, "space");
    // Each keysym once, and no key without a label of its own.
    for (const SwayLabelledKey& k : keys) {
        EXPECT_NE(k.label, "?") << k.keysym;
        EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                                [&](const SwayLabelledKey& o) { return o.keysym == k.keysym; }),
                  1)
            << k.keysym;
    }
}

// Every combination of the set modifiers, only what the sink swallows,
// nothing the person's configuration binds (by keysym, case or keycode).
TEST_F(SwayKeyPlanTest, BindsWhatTheSinkSwallowsAndThePersonLeavesFree) {
    const SwayKeyPlan p = plan(kFlagShift | kFlagControl,
                               "set $mod Mod4\n"
                               "bindsym $mod+Q kill\n"
                               "bindsym --release $mod+Shift+x nop mine\n"
                               "bindcode Mod4+Control+39 nop by-code\n");  // 39 is s
    const auto deletes = static_cast<std::size_t>(std::count_if(
        keys.begin(), keys.end(), [](const SwayLabelledKey& k) { return k.label == "\u232B"; }));
    EXPECT_EQ(deletes, 2u);  // BackSpace and Delete
    // Delete is passed in switch mode and with Control alone.
    EXPECT_EQ(p.bindings.size(), 4 * keys.size() - 2 * deletes - 3);
    ASSERT_TRUE(p.bindings.count("Mod4+a"));
    const SwayPlannedBinding& a = p.bindings.at("Mod4+Shift+Control+a");
    EXPECT_EQ(a.flags, kFn | kFlagShift | kFlagControl);
    EXPECT_EQ(a.virtualKey, 0 /* A */);
    EXPECT_EQ(a.action, (WinhopBindingAction{"fn-shift-control", "A", std::nullopt}));
    for (const char* taken : {"Mod4+q", "Mod4+Shift+x", "Mod4+Control+s", "Mod4+BackSpace"})
        EXPECT_FALSE(p.bindings.count(taken)) << taken;
    EXPECT_TRUE(p.bindings.count("Mod4+Shift+BackSpace"));  // Delete in set mode is the logic's
    EXPECT_EQ(p.userChords, (std::vector<std::string>{"Super+Q", "Super+Shift+X", "Super+Ctrl+S"}));
    EXPECT_EQ(p.userChordsWhere.front(), "Super+Q: /home/me/.config/sway/config:2");
    EXPECT_EQ(asked.size(), 4 * keys.size());
}

TEST_F(SwayKeyPlanTest, FirstKeysFocusUnderTheTypeModifierAlone) {
    const std::map<std::string, WindowId> first{{"A", 7}, {"B", kNoWindow}};
    const SwayKeyPlan p = plan(kFlagShift, "", &first);
    EXPECT_EQ(p.bindings.at("Mod4+a").action.focus, WindowId{7});
    EXPECT_FALSE(p.bindings.at("Mod4+Shift+a").action.focus);  // set mode: binds, never focuses
    EXPECT_FALSE(p.bindings.at("Mod4+b").action.focus);
}

// Changes replace chord for chord, so no key is unbound in between; only
// what is no longer wanted is unbound, after.
TEST_F(SwayKeyPlanTest, ChangesBindBeforeTheyUnbind) {
    const SwayKeyPlan before = plan(kFlagShift);
    const std::map<std::string, WindowId> first{{"A", 7}};
    const SwayKeyPlan after = plan(0, "", &first);
    const std::vector<std::string> changes = swayBindingChanges(before.bindings, after.bindings);
    ASSERT_EQ(changes.size(), 1 + keys.size());
    EXPECT_EQ(changes.front(),
              "bindsym --to-code --no-repeat Mod4+a \"[con_id=7] focus; nop winhop fn 41\"");
    EXPECT_TRUE(std::all_of(changes.begin() + 1, changes.end(), [](const std::string& c) {
        return c.rfind("unbindsym --to-code Mod4+Shift+", 0) == 0;
    }));
    EXPECT_TRUE(swayBindingChanges(after.bindings, after.bindings).empty());
    EXPECT_EQ(swayUnbindAll(after.bindings).size(), after.bindings.size());
}

TEST_F(SwayKeyPlanTest, NothingWithoutATypeModifierSwayHas) {
    SwayKeyPlanRequest request;
    request.typeModifier = kFlagCommand;
    EXPECT_TRUE(planSwayKeys(keys, request).bindings.empty());
    request.typeModifier = 0;
    EXPECT_TRUE(planSwayKeys(keys, request).bindings.empty());
}

}  // namespace
}  // namespace winhop::linux_host

namespace winhop::linux_host {
namespace {

// Only `input *` counts, a later setting overrides, blocks and quotes are
// read, comments are not; the environment is the fallback.
TEST(SwayKeysymTranslation, RulesFromTheConfigurationsInputStar) {
    const EnvironmentReader none = [](const char*) { return std::optional<std::string>(); };
    const std::pair<const char*, const char*> cases[] = {
        {"input * xkb_layout ru,us\n", "ru,us"},
        {"input type:keyboard xkb_layout ru\n", ""},
        {"input * {\n  xkb_layout \"de\"  # German\n  xkb_variant nodeadkeys\n}\n", "de"},
        {"input * xkb_layout fr\ninput * xkb_layout ru,us\n", "ru,us"},
        {"# input * xkb_layout ru\n", ""},
        {"input 1:1:kbd {\n xkb_layout ru\n}\ninput * xkb_model pc104\n", ""},
    };
    for (const auto& [text, layout] : cases)
        EXPECT_EQ(swayTranslationRules(text, none).layout, layout) << text;
    EXPECT_EQ(swayTranslationRules("input * {\n xkb_variant nodeadkeys\n}\n", none).variant,
              "nodeadkeys");
    const EnvironmentReader env = [](const char* name) {
        return std::string(name) == "XKB_DEFAULT_LAYOUT" ? std::optional<std::string>("ru")
                                                         : std::nullopt;
    };
    EXPECT_EQ(swayTranslationRules("", env).layout, "ru");
    EXPECT_EQ(swayTranslationRules("input * xkb_layout us\n", env).layout, "us");
}

// Russian first: sway finds no key for a Latin letter, so those keys are
// bound by keycode; digits and Return it finds, so they stay keysyms.
TEST(SwayKeysymTranslation, ALayoutWithoutLatinLettersFirstBindsThemByKeycode) {
    const SwayKeysymTranslation russian({"", "", "ru,us", "", ""});
    ASSERT_TRUE(russian.ready());
    EXPECT_FALSE(russian.translates("g"));
    EXPECT_TRUE(russian.translates("1"));
    EXPECT_TRUE(russian.translates("Return"));
    const SwayKeysymTranslation us({"", "", "us,ru", "", ""});
    EXPECT_TRUE(us.translates("g"));
    EXPECT_TRUE(us.translates("bracketleft"));

    UsLayout layout;
    UsKeysymNames names;
    const std::vector<SwayLabelledKey> keys = swayLabelledKeys(layout, names);
    SwayConfigBindings user = parseSwayConfigBindings("bindsym Mod4+h focus left\n", "/c");
    SwayKeyPlanRequest request;
    request.typeModifier = kFlagSecondaryFn;
    request.user = &user;
    request.translates = [&](const std::string& keysym) { return russian.translates(keysym); };
    const SwayKeyPlan plan = planSwayKeys(keys, request);
    EXPECT_TRUE(plan.bindings.count("Mod4+42"));  // g
    EXPECT_FALSE(plan.bindings.count("Mod4+g"));
    EXPECT_TRUE(plan.bindings.count("Mod4+Return"));
    EXPECT_FALSE(plan.bindings.count("Mod4+43"));  // h: the person's, by keysym
    EXPECT_EQ(
        sway_command::bind(plan.bindings.at("Mod4+42").chord, plan.bindings.at("Mod4+42").action),
        "bindcode --no-repeat Mod4+42 \"nop winhop fn 47\"");
}

}  // namespace
}  // namespace winhop::linux_host
