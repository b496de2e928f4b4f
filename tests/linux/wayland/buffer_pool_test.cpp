/*
 * Checks which buffer a pool hands out as buffers become busy and free again. A free buffer of the
 * right size is taken first, then an empty slot is filled, then a free buffer of another size is
 * replaced; with both slots busy, nothing is handed out. attached() makes a buffer busy and
 * released() frees it, while allocations() tells a reused buffer from a new one. The last test
 * calls the allocator directly for its size limits.
 */
#include "platform/linux/wayland/buffer_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace winhop::linux_host {
namespace {

// Buffers in plain memory, no compositor: attached() and released() stand
// for what a surface and the compositor do to them.
class BufferPoolTest : public ::testing::Test {
protected:
    // Reads failing at each call, so a test can switch it between takes. failing is declared after
    // the pool and so is initialized later; the maker must not run before the fixture is complete.
    BufferPool pool{[this](int width, int height) -> std::unique_ptr<ShmBuffer> {
        if (failing) return nullptr;
        // Four bytes a pixel. The cast comes first so that the whole product is computed as size_t
        // and not as int.
        auto* pixels = new unsigned char[static_cast<std::size_t>(width) * height * 4]();
        return std::make_unique<ShmBuffer>(nullptr, pixels, width, height,
                                           [pixels] { delete[] pixels; });
    }};
    bool failing = false;

    // For takes that must succeed. Tests that expect AllBusy or Failed call pool.take()
    // themselves, since this helper would report those outcomes as failures.
    ShmBuffer* take(int width, int height) {
        const BufferPool::Taken taken = pool.take(width, height);
        EXPECT_EQ(taken.outcome, BufferPool::Outcome::Ready) << width << "x" << height;
        if (taken.buffer) {
            EXPECT_EQ(taken.buffer->width(), width);
            EXPECT_EQ(taken.buffer->height(), height);
            EXPECT_FALSE(taken.buffer->busy());
        }
        return taken.buffer;
    }
};

TEST_F(BufferPoolTest, AFreeBufferIsReusedAndTwoServeWhileTheCompositorHoldsOne) {
    ShmBuffer* first = take(400, 200);
    EXPECT_EQ(take(400, 200), first) << "not yet shown: painted again in place";
    first->attached();
    ShmBuffer* second = take(400, 200);
    EXPECT_NE(second, first);
    second->attached();
    EXPECT_EQ(pool.take(400, 200).outcome, BufferPool::Outcome::AllBusy);

    int released = 0;
    pool.setOnReleased([&] { ++released; });
    first->released();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(take(400, 200), first);
    // Five takes, two allocations: one for each slot.
    EXPECT_EQ(pool.allocations(), 2);
}

TEST_F(BufferPoolTest, ANewSizeReplacesOnlyAFreeBuffer) {
    ShmBuffer* shown = take(400, 200);
    shown->attached();
    ShmBuffer* resized = take(600, 300);
    EXPECT_NE(resized, shown);
    EXPECT_TRUE(shown->busy()) << "the buffer on the screen stays until released";
    resized->attached();
    shown->released();
    // Back to the first size: the released buffer of that size serves.
    EXPECT_EQ(take(400, 200), shown);
    EXPECT_EQ(pool.allocations(), 2);
    // A third size while the 600x300 one is shown replaces the free one.
    ShmBuffer* third = take(100, 100);
    EXPECT_EQ(third->width(), 100);
    EXPECT_TRUE(resized->busy());
    // The replaced buffer was the one shown points to, so that pointer must not be used from here
    // on.
    EXPECT_EQ(pool.allocations(), 3);
}

TEST_F(BufferPoolTest, AnEmptySlotIsFilledBeforeAFreeBufferOfAnotherSizeIsReplaced) {
    ShmBuffer* small = take(100, 100);
    take(200, 200);
    EXPECT_EQ(take(100, 100), small);
    // The pointer alone proves little, as a new buffer could land at an old address; a count of 2
    // shows that small was never replaced.
    EXPECT_EQ(pool.allocations(), 2);
}

TEST_F(BufferPoolTest, AFailedAllocationIsSaidAndTheNextTakeTriesAgain) {
    failing = true;
    const BufferPool::Taken taken = pool.take(400, 200);
    EXPECT_EQ(taken.outcome, BufferPool::Outcome::Failed);
    EXPECT_EQ(taken.buffer, nullptr);
    // A failed attempt is not counted.
    EXPECT_EQ(pool.allocations(), 0);
    failing = false;
    EXPECT_NE(take(400, 200), nullptr);
    EXPECT_EQ(pool.allocations(), 1);
}

TEST(ShmBufferAllocation, SizesOutOfBoundsAreRefusedWithoutAskingForMemory) {
    int asked = 0;
    const BufferFileMaker counting = [&](std::size_t) {
        ++asked;
        return -1;
    };
    std::string error;
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{0, 10}, {10, -1}, {20000, 20000}}) {
        // 20000x20000 has two positive sides and is refused for its size: at four bytes a pixel it
        // would take 1,600,000,000 bytes, which an int could still hold.
        EXPECT_EQ(allocateShmBuffer(nullptr, width, height, counting, error), nullptr);
        EXPECT_EQ(error, "a " + std::to_string(width) + "x" + std::to_string(height) +
                             " buffer is out of bounds");
    }
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace winhop::linux_host
