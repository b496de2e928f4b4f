#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/linux/wayland/shm_buffer.h"

namespace winhop::linux_host {

// Two buffers for one surface, reused as the compositor gives them back:
// one can be painted while the compositor still shows the other. A size
// change replaces only a free buffer; a busy one stays until released.
class BufferPool {
public:
    // Makes a buffer of the size asked, or null when it cannot.
    using Allocate = std::function<std::unique_ptr<ShmBuffer>(int width, int height)>;

    enum class Outcome { Ready, AllBusy, Failed };
    struct Taken {
        Outcome outcome = Outcome::Failed;
        ShmBuffer* buffer = nullptr;  // when Ready: free, of the size asked
    };

    explicit BufferPool(Allocate allocate) : allocate_(std::move(allocate)) {}

    // A free buffer of width x height: one already made when there is one,
    // else a new one in place of a free buffer of another size. AllBusy
    // while the compositor holds both (onReleased tells when that ends);
    // Failed when a buffer had to be made and could not be.
    Taken take(int width, int height);
    // Called whenever the compositor gives a buffer back.
    void setOnReleased(std::function<void()> onReleased) { onReleased_ = std::move(onReleased); }
    // How many buffers have been made so far: reuse means it stays put.
    int allocations() const { return allocations_; }

private:
    Allocate allocate_;
    std::array<std::unique_ptr<ShmBuffer>, 2> slots_;
    std::function<void()> onReleased_;
    int allocations_ = 0;
};

}  // namespace winhop::linux_host
