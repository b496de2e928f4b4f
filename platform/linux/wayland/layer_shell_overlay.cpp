/*
 * Shows the overlay through one layer surface per covered output. The setters only record the
 * look, raise lookVersion_ and schedule apply(), which cuts the frame into pieces, creates or
 * drops surfaces and asks paint() to fill them. Painting can also start from a configure or from a
 * released buffer, so paint() checks for itself whether there is anything to do. What each output
 * last showed is kept beside its surface, and comparing it with the current state avoids repeated
 * painting.
 */
#include "platform/linux/wayland/layer_shell_overlay.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/linux/shell/overlay_painting.h"
#include "platform/linux/wayland/wayland_connection.h"

namespace winhop::linux_host {
namespace {

const LayerSurfaceRole kOverlayRole{"winhop-overlay", false, false};

QRect qrectOf(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

// The overlay's piece on one output and the buffers it is painted into.
struct LayerShellOverlay::OnOutput {
    explicit OnOutput(BufferPool::Allocate allocate) : buffers(std::move(allocate)) {}
    std::uint32_t output = 0;
    BufferPool buffers;
    std::unique_ptr<LayerSurface> surface;  // while this output shows a piece
    OverlayPiece piece;
    int scale = 1;
    // What the surface shows once a buffer went out: nothing is painted twice.
    bool painted = false;
    std::uint64_t paintedVersion = 0;
    OverlayPiece paintedPiece;
    PixelRect paintedFrame;
    int paintedScale = 0;
    bool waitingForBuffer = false;  // both buffers were busy at the last paint
};

LayerShellOverlay::LayerShellOverlay(WaylandConnection& connection, const HostLog& log,
                                     std::function<double()> screenHeight,
                                     BufferFileMaker makeBufferFile)
    : connection_(connection),
      log_(log),
      screenHeight_(std::move(screenHeight)),
      makeBufferFile_(std::move(makeBufferFile)) {
    // While hidden there is nothing to rearrange; orderFront() schedules a pass that reads the
    // outputs afresh.
    connect(&connection_, &WaylandConnection::outputsChanged, this, [this] {
        if (shown_) scheduleApply();
    });
    connect(&connection_, &WaylandConnection::outputRemoved, this,
            &LayerShellOverlay::outputRemoved);
    connect(&connection_, &WaylandConnection::lost, this, &LayerShellOverlay::hideAll);
}

LayerShellOverlay::~LayerShellOverlay() = default;

// Needs a Qt application and a usable connection. Until this has succeeded, scheduleApply(),
// orderFront() and orderOut() do nothing, though the setters still record their values.
bool LayerShellOverlay::create(const OverlayAppearance& initial) {
    if (!QGuiApplication::instance() || !connection_.usable()) return false;
    look_ = initial;
    ++lookVersion_;
    created_ = true;
    return true;
}

void LayerShellOverlay::setFrame(const ScreenRect& frame, const ScreenRect& fieldFrame) {
    look_.frame = frame;
    look_.fieldFrame = fieldFrame;
    ++lookVersion_;
    scheduleApply();
}

void LayerShellOverlay::setStyle(double alpha, const ColourSetting& background,
                                 const ColourSetting& fieldBackground, const Colour& textColour) {
    look_.alpha = alpha;
    look_.background = background;
    look_.fieldBackground = fieldBackground;
    look_.textColour = textColour;
    ++lookVersion_;
    scheduleApply();
}

void LayerShellOverlay::setText(const std::u16string& text, std::u16string_view fontFamily,
                                double fontSize, const ScreenRect& fieldFrame) {
    look_.text = text;
    look_.fontFamily = std::u16string(fontFamily);
    look_.fontSize = fontSize;
    look_.fieldFrame = fieldFrame;
    ++lookVersion_;
    scheduleApply();
}

void LayerShellOverlay::orderFront() {
    if (!created_) return;
    shown_ = true;
    scheduleApply();
    if (shownChanged_) shownChanged_(true);
}

// The handler is told at once, while the surfaces go only when the scheduled apply() finds shown_
// false.
void LayerShellOverlay::orderOut() {
    if (!created_) return;
    shown_ = false;
    scheduleApply();
    if (shownChanged_) shownChanged_(false);
}

ScreenSize LayerShellOverlay::measure(const std::u16string& text, std::u16string_view fontFamily,
                                      double size) {
    return measureOverlayText(text, fontFamily, size);
}

// As on X11, the surfaces follow once the events at hand are served: a key
// that came with the modifier change must not wait for painting.
void LayerShellOverlay::scheduleApply() {
    // Calls made in one go share a single pass: setFrame, setText and orderFront in a row lead to
    // one apply() that sees all three changes.
    if (applyScheduled_ || !created_) return;
    applyScheduled_ = true;
    QTimer::singleShot(0, this, [this] { apply(); });
}

void LayerShellOverlay::apply() {
    // Cleared first, so that a change made during this pass can schedule another.
    applyScheduled_ = false;
    if (!shown_ || !connection_.usable()) {
        hideAll();
        return;
    }
    std::vector<PlacedOutput> placed;
    for (const WaylandOutput* output : connection_.outputs().placed())
        placed.push_back({output->globalName, output->box});
    const PixelRect frame = toTopLeft(look_.frame, screenHeight_());
    const std::vector<OverlayPiece> pieces = overlayPieces(frame, placed);
    // Set before the loops below, as showsCurrent() and paint() both read it.
    frame_ = frame;
    // An output the frame has left loses its surface but keeps its entry and buffers, which can
    // serve again if the frame returns.
    for (auto& [id, on] : outputs_) {
        const bool covered =
            std::any_of(pieces.begin(), pieces.end(),
                        [id = id](const OverlayPiece& p) { return p.output == id; });
        if (!covered) on->surface.reset();
    }
    for (const OverlayPiece& piece : pieces) {
        const WaylandOutput* output = connection_.outputs().find(piece.output);
        OnOutput& on = onOutput(piece.output);
        on.piece = piece;
        on.scale = output->scale;
        if (!on.surface) {
            on.surface = std::make_unique<LayerSurface>(connection_, output->proxy, kOverlayRole);
            // The callback can hold a reference to the entry because the entry lives on the heap
            // and owns the surface.
            on.surface->setOnConfigured([this, &on] { paint(on); });
            on.surface->setOnClosed([this, id = piece.output] { surfaceClosed(id); });
            // A new surface has no content yet, whatever the previous one on this output showed.
            on.painted = false;
        }
        if (showsCurrent(on)) continue;
        // A surface that is not configured yet is only placed here: paint() returns early, and the
        // configured callback paints it later.
        on.surface->place(piece.marginLeft, piece.marginTop, piece.width, piece.height);
        paint(on);
    }
}

// Whether the output's surface shows the overlay as it is now: a configure
// that changes nothing (sway sends one after the first buffer) paints nothing.
bool LayerShellOverlay::showsCurrent(const OnOutput& on) const {
    return on.painted && on.paintedVersion == lookVersion_ && on.paintedPiece == on.piece &&
           on.paintedFrame == frame_ && on.paintedScale == on.scale;
}

// Safe to call at any moment: it returns when there is no configured surface, the overlay is
// hidden or the picture is already current. Otherwise it takes a buffer, draws the whole piece and
// records what was shown.
void LayerShellOverlay::paint(OnOutput& on) {
    on.waitingForBuffer = false;
    if (!on.surface || !on.surface->configured() || !shown_ || showsCurrent(on)) return;
    const OverlayPiece& piece = on.piece;
    // Pieces are in logical pixels and buffers in device pixels: a 300 x 80 piece at scale 2 takes
    // a 600 x 160 buffer.
    const BufferPool::Taken taken =
        on.buffers.take(piece.width * on.scale, piece.height * on.scale);
    if (taken.outcome == BufferPool::Outcome::AllBusy) {
        on.waitingForBuffer = true;  // painted as soon as the compositor gives one back
        return;
    }
    if (taken.outcome == BufferPool::Outcome::Failed) {
        if (!bufferFailureSaid_) {
            const WaylandOutput* output = connection_.outputs().find(on.output);
            log_.warn("the overlay cannot be shown on " +
                      (output && !output->name.empty() ? output->name : std::string("an output")) +
                      ": " + bufferError_);
            bufferFailureSaid_ = true;
        }
        on.surface.reset();  // nothing stale stays on the screen
        on.painted = false;
        return;
    }
    bufferFailureSaid_ = false;
    ShmBuffer& buffer = *taken.buffer;
    QImage image = buffer.image();
    // QImage wants dots per metre, and an inch is 0.0254 m: 96 dpi would give 3780. Text sizes in
    // points depend on this value when painting on the image.
    const int dotsPerMeter = static_cast<int>(std::lround(overlayFontDpi() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A reused buffer still holds its earlier picture, which would show through translucent parts.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(on.scale, on.scale);
    // The whole frame is drawn each time, shifted so that only this output's part falls inside the
    // buffer. With frameLeft 400 and scale 2, frame x 410 lands on buffer x 20.
    painter.translate(-piece.frameLeft, -piece.frameTop);
    const QRect whole(0, 0, frame_.width, frame_.height);
    // The field is flipped within the frame, so the frame's height is used and not the screen's:
    // in a frame 100 high, a field 20 high with its bottom at 10 starts 70 from the top.
    const QRect field = qrectOf(toTopLeft(look_.fieldFrame, frame_.height));
    paintOverlay(painter, look_, whole, field, true, Qt::transparent);
    if (look_.alpha < 1) {
        // The window's alpha, as a compositor applies a window's opacity:
        // every premultiplied channel scaled alike.
        painter.resetTransform();
        // DestinationIn keeps the picture and multiplies it by the fill's alpha: an alpha of 0.8
        // becomes 204, so each channel is scaled by 204/255. The transform was reset because
        // image.rect() is in buffer pixels.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(),
                         QColor(0, 0, 0, std::clamp(int(std::lround(look_.alpha * 255)), 0, 255)));
    }
    // Painting must be finished before the buffer goes to the compositor.
    painter.end();
    on.surface->show(buffer, on.scale);
    on.painted = true;
    on.paintedVersion = lookVersion_;
    on.paintedPiece = piece;
    on.paintedFrame = frame_;
    on.paintedScale = on.scale;
}

// Finds the output's entry or makes it on first use. The allocator leaves its reason in
// bufferError_, which paint() puts in its warning.
LayerShellOverlay::OnOutput& LayerShellOverlay::onOutput(std::uint32_t output) {
    auto& slot = outputs_[output];
    if (!slot) {
        slot = std::make_unique<OnOutput>([this](int width, int height) {
            return allocateShmBuffer(connection_.shm(), width, height, makeBufferFile_,
                                     bufferError_);
        });
        slot->output = output;
        OnOutput* on = slot.get();
        // A release matters only if a paint found both buffers busy; that paint is then made up
        // with the look as it is now, not as it was when it was put off.
        slot->buffers.setOnReleased([this, on] {
            if (on->waitingForBuffer) paint(*on);
        });
    }
    return *slot;
}

// Only the surfaces go; entries and buffers stay for the next showing.
void LayerShellOverlay::hideAll() {
    for (auto& [id, on] : outputs_) {
        on->surface.reset();
        on->painted = false;
    }
}

void LayerShellOverlay::outputRemoved(std::uint32_t output) {
    outputs_.erase(output);
    if (shown_) scheduleApply();
}

// The entry stays, so the next apply() that finds this output covered makes a new surface.
void LayerShellOverlay::surfaceClosed(std::uint32_t output) {
    const auto it = outputs_.find(output);
    if (it == outputs_.end()) return;
    it->second->surface.reset();
    it->second->painted = false;
}

std::vector<OverlayPiece> LayerShellOverlay::pieces() const {
    std::vector<OverlayPiece> shown;
    for (const auto& [id, on] : outputs_)
        if (on->surface) shown.push_back(on->piece);
    return shown;
}

int LayerShellOverlay::bufferAllocations() const {
    int made = 0;
    for (const auto& [id, on] : outputs_) made += on->buffers.allocations();
    return made;
}

}  // namespace winhop::linux_host
