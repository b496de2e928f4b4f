/*
 * Holds strings in a slot table and checks that a slot lives as long as a hold on it does. A freed
 * index is taken again under a different slot value, so an old copy finds nothing. One hold is
 * also dropped after its table is gone.
 */
#include "platform/linux/common/tab_slots.h"

#include <gtest/gtest.h>

#include <string>

namespace winhop::linux_host {
namespace {

TEST(TabSlots, OneSlotPerTabWhileHeldThenANewLifeForTheNext) {
    TabSlots<std::string> slots;
    HeldTab a = slots.hold("a");
    const HeldTab b = slots.hold("b");
    EXPECT_NE(a.slot, b.slot);
    // This second hold is a temporary that ends with the statement; a.hold keeps the slot for the
    // lookups below.
    EXPECT_EQ(slots.hold("a").slot, a.slot);
    ASSERT_TRUE(slots.find(a.slot));
    EXPECT_EQ(*slots.find(a.slot), "a");

    const TabSlot gone = a.slot;
    a.hold.reset();
    EXPECT_FALSE(slots.find(gone));
    const HeldTab c = slots.hold("c");
    EXPECT_EQ(c.slot.index, gone.index);  // reused,
    EXPECT_NE(c.slot, gone);              // in another life
    EXPECT_FALSE(slots.find(gone));
    EXPECT_EQ(*slots.find(c.slot), "c");
    EXPECT_EQ(slots.held(), 2u);
}

TEST(TabSlots, AHoldMayOutliveItsTable) {
    HeldTab kept;
    {
        TabSlots<std::string> slots;
        kept = slots.hold("a");
    }
    kept.hold.reset();  // lets go of nothing, and does not crash
    SUCCEED();
}

}  // namespace
}  // namespace winhop::linux_host
