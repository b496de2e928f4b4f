#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct wl_buffer;
struct wl_shm;

namespace winhop::linux_host {

// One picture in shared memory that the compositor reads: 32-bit
// premultiplied ARGB (wl_shm's ARGB8888, which is QImage's
// ARGB32_Premultiplied on the little-endian machines Wayland runs on).
//
// From attach until the compositor's release the buffer is busy: its pixels
// must not change. The compositor's release makes it free again and calls
// `onReleased`.
class ShmBuffer {
public:
    // Takes over `buffer` (may be null: a buffer no compositor sees, for the
    // pool's tests) and `pixels`, which `unmap` gives back.
    ShmBuffer(wl_buffer* buffer, unsigned char* pixels, int width, int height,
              std::function<void()> unmap);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* proxy() const { return buffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool busy() const { return busy_; }
    // An image over the pixels, to paint into while the buffer is free.
    QImage image() const;

    // Called as it is attached to a surface, and by the compositor's release.
    void attached() { busy_ = true; }
    void released();
    void setOnReleased(std::function<void()> onReleased) { onReleased_ = std::move(onReleased); }

private:
    wl_buffer* buffer_;
    unsigned char* pixels_;
    int width_;
    int height_;
    std::function<void()> unmap_;
    std::function<void()> onReleased_;
    bool busy_ = false;
};

// Makes the file that holds a buffer's pixels: an fd of `bytes` bytes, or -1
// with errno set. The default is an anonymous memfd; tests put a failing one
// in its place.
using BufferFileMaker = std::function<int(std::size_t bytes)>;
int makeMemfdBufferFile(std::size_t bytes);

// A wl_shm buffer of width x height pixels (its pixels zero), or null with
// `error` saying why: the sizes are not positive or too large, the memory or
// the mapping cannot be had.
std::unique_ptr<ShmBuffer> allocateShmBuffer(wl_shm* shm, int width, int height,
                                             const BufferFileMaker& makeFile, std::string& error);

}  // namespace winhop::linux_host
