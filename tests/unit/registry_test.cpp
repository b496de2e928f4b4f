/*
 * Exercises the binding of key strings to windows and tabs, and the raising of a bound element by
 * its key. A bind prunes dead entries and the element's old key, deals with a live owner of the
 * wanted key, stores the new entry and then raises the element; raising by key alone changes no
 * entry. The tests read the entries through bindings() and the order of outside actions through
 * effects(), which empties its record, so a bare call separates the preparation from the step
 * under test.
 */
#include "window_access/registry.h"

#include <random>
#include <set>

#include "sim_fixture.h"

namespace winhop::test {
namespace {

class RegistryTest : public SimFixture {
protected:
    void SetUp() override {
        twoApplications();
        createSharedElements();
    }
};

TEST_F(RegistryTest, BindingStoresTheKeyAndRaisesTheWindowAndItsApplication) {
    associateKeyToWindow(c, u"A", handle("S1"));
    EXPECT_EQ(bindings(), "A=S1");
    // The window is raised both before and after its application is brought forward.
    EXPECT_EQ(effects(), (Lines{"raise S1", "front Safari", "raise S1"}));
    EXPECT_EQ(host.desktop.describeFocus(), "focus S1");
}

TEST_F(RegistryTest, TakingALiveKeyPlaysTheSoundAndRaisesTheOldOwnerFirst) {
    associateKeyToWindow(c, u"A", handle("T1"));
    effects();
    associateKeyToWindow(c, u"A", handle("S1"));
    // T1 is still alive, so its loss of the key is announced: the sound, then T1 with its
    // application, and only then the new owner S1.
    EXPECT_EQ(effects(), (Lines{"sound Funk", "raise T1", "front Terminal", "raise T1", "raise S1",
                                "front Safari", "raise S1"}));
    EXPECT_EQ(bindings(), "A=S1");
}

TEST_F(RegistryTest, WithoutTheSoundTheOldOwnerIsStillRaised) {
    state.replaceSound.reset();
    associateKeyToWindow(c, u"A", handle("T1"));
    effects();
    associateKeyToWindow(c, u"A", handle("S1"));
    EXPECT_EQ(effects().front(), "raise T1");
}

TEST_F(RegistryTest, RebindingTheSameElementPrunesItAsEqualWithoutSound) {
    associateKeyToWindow(c, u"A", handle("T1"));
    effects();
    associateKeyToWindow(c, u"A", handle("T1"));  // a separately obtained handle
    // The element's own binding does not count as an owner to displace, so there is one raise
    // sequence and no sound.
    EXPECT_EQ(effects(), (Lines{"raise T1", "front Terminal", "raise T1"}));
    EXPECT_EQ(bindings(), "A=T1");
}

TEST_F(RegistryTest, AnElementKeepsAtMostOneKeyString) {
    associateKeyToWindow(c, u"A", handle("T1"));
    associateKeyToWindow(c, u"B", handle("T1"));
    EXPECT_EQ(bindings(), "B=T1");
}

TEST_F(RegistryTest, DeadBindingsArePrunedByTheNextBindAndTakingTheirKeyIsSilent) {
    associateKeyToWindow(c, u"A", handle("T1"));
    associateKeyToWindow(c, u"B", handle("T2"));
    host.desktop.closeWindow("T1");
    effects();
    // The bind removes T1's dead entry, so A has no owner to announce: no sound and no attempt to
    // raise T1. B, whose window lives, is untouched.
    associateKeyToWindow(c, u"A", handle("S1"));
    EXPECT_EQ(effects(), (Lines{"raise S1", "front Safari", "raise S1"}));
    EXPECT_EQ(bindings(), "A=S1 B=T2");
}

TEST_F(RegistryTest, AnEmptyKeyOnlyUnbindsAndPrunes) {
    associateKeyToWindow(c, u"A", handle("T1"));
    associateKeyToWindow(c, u"B", handle("T2"));
    host.desktop.quitApp("Safari");
    associateKeyToWindow(c, u"C", handle("S1"));  // bound while dead: stored, raise fails quietly
    effects();
    // Unbinds T1 from A and prunes C, whose application has quit; with no key to store, nothing is
    // raised.
    associateKeyToWindow(c, u"", handle("T1"));
    EXPECT_EQ(bindings(), "B=T2");
    EXPECT_TRUE(effects().empty());
}

TEST_F(RegistryTest, ANoneElementChangesNothing) {
    associateKeyToWindow(c, u"A", handle("T1"));
    host.desktop.closeWindow("T1");
    effects();
    // A bind with an element would prune T1's dead entry. It survives here, so a none element has
    // to be turned away before any pruning.
    associateKeyToWindow(c, u"A", Element());
    EXPECT_EQ(bindings(), "A=T1");
    EXPECT_TRUE(effects().empty());
}

TEST_F(RegistryTest, RaisingIsByTheExactKeyOnly) {
    associateKeyToWindow(c, u"AB", handle("T1"));
    effects();
    // A is only the beginning of AB; prefix matching has no part in raising.
    bringWindowFromKey(c, u"A");
    bringWindowFromKey(c, u"");
    EXPECT_TRUE(effects().empty());
}

TEST_F(RegistryTest, AFailedProcessLookupSkipsOnlyTheBringToFront) {
    host.desktop.failPid("S1");
    associateKeyToWindow(c, u"A", handle("S1"));
    // Only the step between the two raises needs the process.
    EXPECT_EQ(effects(), (Lines{"raise S1", "raise S1"}));
}

TEST_F(RegistryTest, RaisingADeadBindingTriesAndFailsQuietlyAndKeepsTheEntry) {
    associateKeyToWindow(c, u"A", handle("T1"));
    host.desktop.closeWindow("T1");
    effects();
    bringWindowFromKey(c, u"A");
    EXPECT_TRUE(effects().empty());
    // Raising does not prune; the dead entry waits for the next bind.
    EXPECT_EQ(bindings(), "A=T1");
}

TEST_F(RegistryTest, StoredKeyDoesNotFollowTheCallersBuffer) {
    std::u16string buffer = u"A";
    associateKeyToWindow(c, buffer, handle("T1"));
    // Growing the buffer after the call must not turn the stored key into AB, so the registry
    // needs its own copy.
    buffer += u"B";
    EXPECT_EQ(bindings(), "A=T1");
}

class RegistryTabTest : public RegistryTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the tab group is placed in S1, which has to exist by
        // then.
        RegistryTest::SetUp();
        host.desktop.addGroup("G", "S1");
        host.desktop.addTab("tab1", "G", {100, 100, 100, 20}, true);
        host.desktop.addTab("tab2", "G", {200, 100, 100, 20}, false);
    }
};

TEST_F(RegistryTabTest, ATabIsPressedBeforeItsWindowIsRaised) {
    associateKeyToWindow(c, u"A", handle("tab2"));
    // The press goes to the tab, the raises to S1, the window the tab belongs to.
    EXPECT_EQ(effects(), (Lines{"press tab2", "raise S1", "front Safari", "raise S1"}));
    EXPECT_EQ(host.desktop.element("tab2")->roleDescription, u"selected tab");
    EXPECT_EQ(host.desktop.element("tab1")->roleDescription, u"tab");
}

TEST_F(RegistryTabTest, ATabWhoseWindowCannotBeReadIsOnlyPressed) {
    host.desktop.failAttribute("tab2", "AXWindow");
    associateKeyToWindow(c, u"A", handle("tab2"));
    // With no window to raise, the application is not brought forward either.
    EXPECT_EQ(effects(), (Lines{"press tab2"}));
}

TEST_F(RegistryTabTest, ATabWhoseRoleCannotBeReadIsRaisedItself) {
    associateKeyToWindow(c, u"A", handle("tab2"));
    // Made to fail only after the bind, so that the bind still sees a tab. Without the role the
    // element is treated like a window: it is raised itself and not pressed.
    host.desktop.failAttribute("tab2", "AXRole");
    effects();
    bringWindowFromKey(c, u"A");
    EXPECT_EQ(effects(), (Lines{"raise tab2", "front Safari", "raise tab2"}));
}

TEST_F(RegistryTest, HoldsExactlyOneReferencePerBoundElement) {
    const std::size_t before = host.desktop.distinctHandlesHeld();  // the system-wide element
    associateKeyToWindow(c, u"A", handle("T1"));
    associateKeyToWindow(c, u"B", handle("T2"));
    associateKeyToWindow(c, u"A", handle("S1"));
    associateKeyToWindow(c, u"", handle("T2"));
    bringWindowFromKey(c, u"A");
    // A and B first hold T1 and T2; S1 then takes A from T1 and the empty key frees T2, which
    // leaves S1 alone. The raise must leave no handle behind.
    EXPECT_EQ(host.desktop.distinctHandlesHeld(), before + 1);
    EXPECT_EQ(bindings(), "A=S1");
}

}  // namespace
}  // namespace winhop::test

namespace winhop::test {
namespace {

// Over many random sequences of binds, closes and raises: after every bind given
// an element, no two keys share an element, every other binding is alive, and
// the bound key is the one just stored.
TEST_F(RegistryTest, InvariantsHoldOverRandomSequences) {
    // The fixed seed repeats the same sequence on each run, so a failing round can be found again.
    std::mt19937 random(11);
    std::vector<std::string> windows = {"T1", "T2", "S1"};
    const std::u16string keys[] = {u"", u"A", u"B", u"AB", u"F1"};
    for (int round = 0; round < 300; ++round) {
        if (random() % 8 == 0) {  // one window closes, a new one opens
            const std::size_t gone = random() % windows.size();
            host.desktop.closeWindow(windows[gone]);
            // The round number makes the name new, so the id of a closed window is not used again.
            windows[gone] = "N" + std::to_string(round);
            host.desktop.addWindow(windows[gone], "Terminal", {0, 0, 10, 10});
        }
        const std::string& id = windows[random() % windows.size()];
        const std::u16string& key = keys[random() % std::size(keys)];
        // Raises are mixed in between binds but skip the checks: a window may have closed since
        // the last bind, and its dead entry may stay until the next one.
        if (random() % 10 == 0) {
            bringWindowFromKey(c, key);
            continue;
        }
        const Element element = handle(id);
        associateKeyToWindow(c, key, element);
        std::set<std::string> seen;
        for (const auto& [bound, e] : state.keyWindows.entries()) {
            EXPECT_TRUE(seen.insert(idOf(e)).second) << "two keys for " << idOf(e);
            if (!(e == element)) {
                EXPECT_FALSE(host.desktop.elementOf(e)->dead);
            }
        }
        // An empty key unbinds, so the element must then have no key at all.
        const std::optional<std::u16string> expected =
            key.empty() ? std::nullopt : std::optional<std::u16string>(key);
        EXPECT_EQ(state.keyWindows.keyFor(element), expected);
    }
}

TEST_F(RegistryTest, BindingThenUnbindingRestoresTheRegistry) {
    associateKeyToWindow(c, u"A", handle("T1"));
    associateKeyToWindow(c, u"B", handle("T2"));
    const std::string before = bindings();
    associateKeyToWindow(c, u"C", handle("S1"));
    // The registry comes back as it was because S1 had no key and C no owner; a binding displaced
    // on the way would not return.
    associateKeyToWindow(c, u"", handle("S1"));
    EXPECT_EQ(bindings(), before);
}

}  // namespace
}  // namespace winhop::test
