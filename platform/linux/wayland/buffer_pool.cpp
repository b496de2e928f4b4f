#include "platform/linux/wayland/buffer_pool.h"

namespace winhop::linux_host {

BufferPool::Taken BufferPool::take(int width, int height) {
    std::unique_ptr<ShmBuffer>* spare = nullptr;
    for (auto& slot : slots_) {
        if (slot && slot->busy()) continue;
        if (slot && slot->width() == width && slot->height() == height)
            return {Outcome::Ready, slot.get()};
        // An empty slot before a free buffer of another size, which may
        // still serve if the size changes back.
        if (!spare || (*spare && !slot)) spare = &slot;
    }
    if (!spare) return {Outcome::AllBusy, nullptr};
    spare->reset();
    *spare = allocate_(width, height);
    if (!*spare) return {Outcome::Failed, nullptr};
    ++allocations_;
    (*spare)->setOnReleased([this] {
        if (onReleased_) onReleased_();
    });
    return {Outcome::Ready, spare->get()};
}

}  // namespace winhop::linux_host
