/*
 * Packs element references into 64-bit keys and back, and checks that different elements get
 * different keys, that each key leads back to its element, and that numbers which are no key are
 * refused.
 */
#include "platform/linux/common/element_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace winhop::linux_host {
namespace {

TEST(ElementKeys, EqualExactlyForTheSameElement) {
    // Many entries share the number 0x400006 and differ only in kind or generation, so a key that
    // lost either would already be in the set. The entry with the largest values shows whether one
    // field runs into another.
    const ElementRef refs[] = {
        {ElementKind::SystemWide, 0, 0},   {ElementKind::Window, 0x400006, 0},
        {ElementKind::Window, 0x400006, 1}, {ElementKind::Window, 0x400007, 0},
        {ElementKind::AppByPid, 0x400006, 0}, {ElementKind::AppByLeader, 0x400006, 0},
        {ElementKind::AppByClass, 0x400006, 0}, {ElementKind::Window, 0xFFFFFFFF, kGenerationMask},
        {ElementKind::TabStrip, 0x400006, 0}, {ElementKind::TabStrip, 0x400006, 1},
        {ElementKind::Tab, 0x400006, 0},      {ElementKind::Tab, 0x400006, 1},
        {ElementKind::Tab, 0, 1},
    };
    std::set<std::uint64_t> keys;
    for (const ElementRef& ref : refs) {
        EXPECT_TRUE(keys.insert(elementKey(ref)).second) << "a key shared by two elements";
        EXPECT_EQ(elementFromKey(elementKey(ref)), ref);
    }
    // A generation means nothing for an application: it is not part of its key.
    EXPECT_EQ(elementKey({ElementKind::AppByPid, 42, 7}), elementKey({ElementKind::AppByPid, 42, 0}));
    // Generations wrap within their bits instead of spilling into the kind.
    EXPECT_EQ(elementFromKey(elementKey({ElementKind::Window, 5, kGenerationMask + 1}))->kind,
              ElementKind::Window);
}

TEST(ElementKeys, KeysOfNoKindAreRejected) {
    // 0 and 42 leave the top byte empty, while 8 and 0xFF put values there that belong to no kind.
    for (std::uint64_t key : {std::uint64_t{0}, std::uint64_t{42}, std::uint64_t{8} << 56,
                              std::uint64_t{0xFF} << 56})
        EXPECT_EQ(elementFromKey(key), std::nullopt) << key;
}

}  // namespace
}  // namespace winhop::linux_host
