/*
 * Checks the map from key strings to desktop elements against a simulated desktop with three
 * windows. Random key sets compare its prefix lookup with a plain walk over its entries. The other
 * tests follow the lookup from an element back to its key, and the number of handles the desktop
 * has given out, as bindings are replaced and removed.
 */
#include "window_access/key_windows.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/sim/sim_desktop.h"

namespace winhop::test {
namespace {

class KeyWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.addApp("App");
        for (const char* id : {"W1", "W2", "W3"}) desktop.addWindow(id, "App", {0, 0, 10, 10});
    }
    sim::SimDesktop desktop;
    KeyWindows keys;
};

// The ordered index must answer as a walk over every key would.
bool walkFindsPrefix(const KeyWindows& keys, const std::u16string& text) {
    // An empty text begins every key, so without this line the walk would answer true for any set
    // with an entry, while the lookup is held to false.
    if (text.empty()) return false;
    for (const auto& [key, element] : keys.entries())
        if (key.rfind(text, 0) == 0) return true;
    return false;
}

TEST_F(KeyWindowsTest, PrefixLookupAgreesWithAWalkOverManyRandomKeySets) {
    std::mt19937 random(7);
    const std::u16string alphabet = u"AB\u2190F1";
    auto randomText = [&](int maxLength) {
        std::u16string text;
        const int length = static_cast<int>(random() % (maxLength + 1));
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        KeyWindows set;
        for (int i = 0; i < 6; ++i) {
            // Up to three units from five characters, so keys repeat and share beginnings; an
            // empty one can be drawn too and is left out.
            const std::u16string key = randomText(3);
            if (!key.empty()) set.store(key, desktop.handleFor("W1"));
        }
        for (int probe = 0; probe < 20; ++probe) {
            // Up to four units, one more than the longest key, so some probes run past the keys.
            const std::u16string text = randomText(4);
            ASSERT_EQ(set.anyKeyBeginsWith(text), walkFindsPrefix(set, text));
        }
    }
}

TEST_F(KeyWindowsTest, FindsTheKeyOfAnElementByEquality) {
    keys.store(u"A", desktop.handleFor("W1"));
    keys.store(u"B", desktop.handleFor("W2"));
    EXPECT_EQ(keys.keyFor(desktop.handleFor("W2")), u"B");
    EXPECT_EQ(keys.keyFor(desktop.handleFor("W3")), std::nullopt);
    keys.store(u"B", desktop.handleFor("W3"));  // replaces W2
    EXPECT_EQ(keys.keyFor(desktop.handleFor("W2")), std::nullopt);
    EXPECT_EQ(keys.keyFor(desktop.handleFor("W3")), u"B");
    keys.remove(u"B");
    EXPECT_EQ(keys.keyFor(desktop.handleFor("W3")), std::nullopt);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(KeyWindowsTest, ReplacingAndRemovingGiveTheReferencesBack) {
    keys.store(u"A", desktop.handleFor("W1"));
    keys.store(u"A", desktop.handleFor("W2"));
    // W2's handle alone is left: the one for W1 went when its key was taken over.
    EXPECT_EQ(desktop.distinctHandlesHeld(), 1u);
    keys.remove(u"A");
    EXPECT_EQ(desktop.distinctHandlesHeld(), 0u);
}

}  // namespace
}  // namespace winhop::test
