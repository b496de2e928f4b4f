/*
 * Makes pixel buffers that this process and the compositor both map. allocateShmBuffer() checks
 * the size, gets a file, maps it and wraps it in a wl_buffer; the resulting ShmBuffer owns the
 * proxy and the mapping. Its busy flag follows the compositor's release event.
 */
#include "platform/linux/wayland/shm_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <wayland-client.h>

namespace winhop::linux_host {
namespace {

void bufferReleased(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->released(); }
const wl_buffer_listener kBufferListener{bufferReleased};

// An overlay is at most an output's size; this bound only keeps a wrong
// size from asking for gigabytes (16384 x 16384 pixels is 1 GiB).
constexpr std::int64_t kLargestBuffer = std::int64_t{1} << 30;

}  // namespace

ShmBuffer::ShmBuffer(wl_buffer* buffer, unsigned char* pixels, int width, int height,
                     std::function<void()> unmap)
    : buffer_(buffer), pixels_(pixels), width_(width), height_(height), unmap_(std::move(unmap)) {
    // The listener keeps a raw pointer to this object, so the object must stay at one address
    // until the proxy is destroyed.
    if (buffer_) wl_buffer_add_listener(buffer_, &kBufferListener, this);
}

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (unmap_) unmap_();
}

QImage ShmBuffer::image() const {
    // The QImage borrows the pixels without copying them, so it must not be used after this buffer
    // is gone.
    return QImage(pixels_, width_, height_, width_ * 4, QImage::Format_ARGB32_Premultiplied);
}

void ShmBuffer::released() {
    // Cleared before the handler runs, so the handler already sees a free buffer.
    busy_ = false;
    if (onReleased_) onReleased_();
}

int makeMemfdBufferFile(std::size_t bytes) {
    const int fd = memfd_create("winhop-overlay", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    int result = 0;
    do {
        result = ftruncate(fd, static_cast<off_t>(bytes));
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        // close() may overwrite errno, which the caller reads for its message.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    // Nobody may shrink it under the compositor's mapping.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);
    return fd;
}

std::unique_ptr<ShmBuffer> allocateShmBuffer(wl_shm* shm, int width, int height,
                                             const BufferFileMaker& makeFile, std::string& error) {
    // Widened before multiplying: 30000 x 30000 pixels make 3,600,000,000 bytes, which would
    // overflow an int instead of failing the bound below.
    const std::int64_t bytes = std::int64_t{width} * height * 4;
    if (width <= 0 || height <= 0 || bytes > kLargestBuffer) {
        error = "a " + std::to_string(width) + "x" + std::to_string(height) +
                " buffer is out of bounds";
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(bytes);
    const int fd = makeFile(size);
    if (fd < 0) {
        error = std::string("no shared memory for a buffer: ") + std::strerror(errno);
        return nullptr;
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        error = std::string("cannot map a buffer: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // The cast cannot overflow, as the bound above keeps size at or below 1 GiB.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps what it needs of the pool; the compositor has the fd.
    wl_shm_pool_destroy(pool);
    // The mapping outlives the descriptor, so only munmap in the buffer's destructor gives the
    // memory back.
    close(fd);
    return std::make_unique<ShmBuffer>(buffer, static_cast<unsigned char*>(pixels), width, height,
                                       [pixels, size] { munmap(pixels, size); });
}

}  // namespace winhop::linux_host
