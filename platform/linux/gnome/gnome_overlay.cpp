/*
 * Collects the overlay's look and sends it to the shell as a finished image. The setters only
 * record values in look_ and call changed(), which raises the version and schedules a single
 * apply() for the next turn of the event loop. apply() then either hides the overlay or paints it
 * into shared memory, seals that and hands over its descriptor. sentVersion_ remembers what the
 * shell holds, with 0 meaning nothing of ours.
 */
#include "platform/linux/gnome/gnome_overlay.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/linux/shell/overlay_painting.h"

namespace winhop::linux_host {
namespace {

// The logic's rectangles have their origin at the bottom-left of `height`.
QRect topLeft(const ScreenRect& r, double height) {
    // At height 1080, a rectangle with y 100 and height 50 gets its top at 1080 - 100 - 50 = 930.
    return QRect(int(std::lround(r.x)), int(std::lround(height - r.y - r.height)),
                 int(std::lround(r.width)), int(std::lround(r.height)));
}

}  // namespace

GnomeOverlay::GnomeOverlay(GnomeShellClient& shell, const HostLog& log,
                           std::function<double()> screenHeight)
    : shell_(shell), log_(log), screenHeight_(std::move(screenHeight)) {}

// Nothing is sent until orderFront(), as apply() paints only while shown_ is set; recording the
// look cannot fail.
bool GnomeOverlay::create(const OverlayAppearance& initial) {
    look_ = initial;
    changed();
    return true;
}

void GnomeOverlay::setFrame(const ScreenRect& frame, const ScreenRect& fieldFrame) {
    look_.frame = frame;
    look_.fieldFrame = fieldFrame;
    changed();
}

void GnomeOverlay::setStyle(double alpha, const ColourSetting& background,
                            const ColourSetting& fieldBackground, const Colour& textColour) {
    look_.alpha = alpha;
    look_.background = background;
    look_.fieldBackground = fieldBackground;
    look_.textColour = textColour;
    changed();
}

void GnomeOverlay::setText(const std::u16string& text, std::u16string_view fontFamily,
                           double fontSize, const ScreenRect& fieldFrame) {
    look_.text = text;
    look_.fontFamily = std::u16string(fontFamily);
    look_.fontSize = fontSize;
    look_.fieldFrame = fieldFrame;
    changed();
}

void GnomeOverlay::orderFront() {
    shown_ = true;
    changed();
}

void GnomeOverlay::orderOut() {
    if (!shown_) return;
    shown_ = false;
    changed();
}

ScreenSize GnomeOverlay::measure(const std::u16string& text, std::u16string_view fontFamily,
                                 double size) {
    return measureOverlayText(text, fontFamily, size);
}

void GnomeOverlay::changed() {
    // The version starts at 1, so it never equals the 0 of "nothing sent" at the start.
    // setFrame(), setText() and orderFront() in one go raise it to 4 but lead to one image.
    ++version_;
    if (applyScheduled_) return;
    applyScheduled_ = true;
    QTimer::singleShot(0, this, [this] { apply(); });
}

void GnomeOverlay::apply() {
    applyScheduled_ = false;
    if (!shown_) {
        // If the overlay was ordered front and out again before this ran, nothing was sent and
        // there is nothing to hide.
        if (sentVersion_ != 0) shell_.hideOverlay();
        sentVersion_ = 0;
        return;
    }
    if (sentVersion_ == version_) return;
    const QRect frame = topLeft(look_.frame, screenHeight_ ? screenHeight_() : 0);
    // An empty frame would make a mapping of size 0, which mmap refuses.
    if (frame.width() <= 0 || frame.height() <= 0) return;
    // Painted straight into a memory file the shell reads; sealed, so that
    // what it reads is what was painted.
    const int stride = frame.width() * 4;
    // Four bytes a pixel: 300 by 80 gives a stride of 1200 and 96000 bytes.
    const std::size_t size = std::size_t(stride) * std::size_t(frame.height());
    const int fd = ::memfd_create("winhop-overlay", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ::ftruncate(fd, off_t(size)) != 0) {
        failed("cannot make the overlay's memory file", fd);
        return;
    }
    // The mapping must be shared, or the painting would stay in this process and never reach the
    // file.
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        failed("cannot map the overlay's memory file", fd);
        return;
    }
    QImage image(static_cast<uchar*>(memory), frame.width(), frame.height(), stride,
                 QImage::Format_ARGB32_Premultiplied);
    // QPainter turns point sizes into pixels by the image's resolution; 96 dpi comes to 3780 dots
    // per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(overlayFontDpi() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRect whole(0, 0, frame.width(), frame.height());
    // The field's frame is relative to the overlay's own bottom-left corner, so it is flipped by
    // the overlay's height, not the screen's.
    const QRect field = topLeft(look_.fieldFrame, frame.height());
    paintOverlay(painter, look_, whole, field, true, Qt::transparent);
    if (look_.alpha < 1) {
        // The window's alpha, as a compositor applies a window's opacity.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // DestinationIn scales what is already painted by this alpha and ignores the black; 0.5
        // becomes 128 of 255.
        painter.fillRect(image.rect(),
                         QColor(0, 0, 0, std::clamp(int(std::lround(look_.alpha * 255)), 0, 255)));
    }
    painter.end();
    // The image only borrows the mapping, so painter and image must be done with it before it is
    // unmapped. The unmapping in turn must precede the seals, as the kernel refuses a write seal
    // while a writable shared mapping exists.
    image = QImage();
    ::munmap(memory, size);
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    // Premultiplied ARGB in native order is BGRA in memory on little-endian
    // machines, as the extension takes it.
    shell_.showOverlay(frame.x(), frame.y(), frame.width(), frame.height(), stride, fd);
    ::close(fd);
    sentVersion_ = version_;
    ++imagesSent_;
}

void GnomeOverlay::failed(const char* what, int fd) {
    // The reason is read first, since close() may change errno.
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    // Nothing stale shows: the shell's overlay goes, said once.
    shell_.hideOverlay();
    // With 0 here a later orderOut() sends no second hide, and the next change while shown tries
    // to paint again.
    sentVersion_ = 0;
    log_.warnOnce(std::string(what) + " (" + why + "): winhop shows no overlay");
}

}  // namespace winhop::linux_host
