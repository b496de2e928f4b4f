#include "platform/linux/x11/qt_overlay.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/linux/common/frame_conversion.h"
#include "platform/linux/shell/overlay_painting.h"
#include "platform/linux/x11/key_path_trace.h"

namespace winhop::linux_host {
namespace {

QRect qrectOf(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

// Where the overlay waits while it is not shown: mapped, off every screen
// (X coordinates go down to -32768), covering nothing.
constexpr QPoint kAway{-30000, -30000};

}  // namespace

class OverlayWidget : public QWidget {
public:
    OverlayWidget(const OverlayAppearance& look, bool translucent)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                               Qt::WindowTransparentForInput),
          look_(look),
          translucent_(translucent) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(QStringLiteral("winhop overlay"));
    }

    void restyle(const OverlayAppearance& look) {
        look_ = look;
        setWindowOpacity(look_.alpha);
        shapeToText();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        key_path_trace::mark("overlay-paint", width());
        QPainter painter(this);
        paintOverlay(painter, look_, rect(), fieldRect(), translucent_, palette().window().color());
    }

private:
    QString text() const { return QString::fromStdU16String(look_.text); }
    QRect fieldRect() const { return qrectOf(toTopLeft(look_.fieldFrame, height())); }

    // Without a compositor nothing is translucent: a window-sized block of
    // colour would hide the very window it points at. The window is cut to
    // what must be seen instead: a clear overlay to the shape of its text, a
    // coloured one to a frame around the target and a badge behind the key
    // string, with the target visible between them.
    void shapeToText() {
        if (translucent_ || width() <= 0 || height() <= 0) {
            clearMask();
            return;
        }
        const bool clear = look_.background.kind == ColourSetting::Kind::Clear &&
                           look_.fieldBackground.kind != ColourSetting::Kind::Rgba;
        if (clear) {
            QBitmap shape(size());
            shape.fill(Qt::color0);
            QPainter painter(&shape);
            painter.setPen(Qt::color1);
            painter.setFont(fontFor(look_.fontFamily, look_.fontSize));
            painter.drawText(fieldRect(), Qt::AlignHCenter | Qt::AlignTop, text());
            painter.end();
            QRegion region(shape);
            setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
        } else if (look_.background.kind == ColourSetting::Kind::Rgba) {
            setMask(frameAndBadge());
        } else {
            clearMask();
        }
    }

    QRegion frameAndBadge() const {
        const QRect whole = rect();
        QRegion region(whole);
        const QRect inner = whole.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
        if (inner.isValid()) region -= QRegion(inner);
        const QString shown = text().trimmed();
        if (shown.isEmpty()) return region;
        const QFontMetrics metrics(fontFor(look_.fontFamily, look_.fontSize));
        const QRect drawn = metrics.boundingRect(fieldRect(), Qt::AlignHCenter | Qt::AlignTop, text());
        const int pad = std::max(4, metrics.height() / 8);
        return region | QRegion(drawn.adjusted(-2 * pad, -pad, 2 * pad, pad).intersected(whole));
    }

    // Wide enough to be seen at a glance, narrow enough to leave the window's
    // own edges (its title, its scroll bars) readable.
    static constexpr int kFrameWidth = 6;

    OverlayAppearance look_;
    bool translucent_;
};

QtOverlay::QtOverlay(std::function<double()> screenHeight, std::function<bool()> compositing)
    : screenHeight_(std::move(screenHeight)), compositing_(std::move(compositing)) {}

QtOverlay::~QtOverlay() = default;

bool QtOverlay::create(const OverlayAppearance& initial) {
    if (!QGuiApplication::instance() || !QGuiApplication::primaryScreen()) return false;
    look_ = initial;
    widget_ = std::make_unique<OverlayWidget>(look_, compositing_ && compositing_());
    widget_->setGeometry(QRect(kAway, target().size()));
    widget_->restyle(look_);
    // Painted only while on the screen: nobody sees it off it, and a paint
    // then would be the program's last act should the server go at start.
    widget_->setUpdatesEnabled(false);
    // Mapped from now on, and only ever moved on to the screen and off it:
    // Qt's show() waits for the server twice (it reads _NET_WM_STATE, then
    // syncs after the map), and with thousands of windows a map and an unmap
    // cost the server more than moves do.
    widget_->show();
    return true;
}

QRect QtOverlay::target() const {
    const PixelRect r = toTopLeft(look_.frame, screenHeight_());
    const double ratio = widget_ ? widget_->devicePixelRatioF() : 1.0;
    return QRect(int(r.x / ratio), int(r.y / ratio), std::max(1, int(r.width / ratio)),
                 std::max(1, int(r.height / ratio)));
}

// The logic's calls only record what the overlay should look like; the
// window follows once the events at hand are served. Showing, moving and
// painting a window costs the X server (and Qt's own connection) time that
// grows with the windows beneath it, and a grabbed key that came with the
// modifier change must not wait for it.
void QtOverlay::scheduleApply() {
    if (applyScheduled_ || !widget_) return;
    applyScheduled_ = true;
    QTimer::singleShot(0, widget_.get(), [this] { apply(); });
}

void QtOverlay::apply() {
    applyScheduled_ = false;
    if (!widget_) return;
    if (!shown_) {
        if (onScreen_) {
            widget_->move(kAway);
            widget_->setUpdatesEnabled(false);
        }
        onScreen_ = false;
        return;
    }
    const QRect to = target();
    if (!onScreen_) {
        // What the server would otherwise redo over every window beneath
        // (the stacking, the shape, the size) is done while the window still
        // covers nothing; then one move brings it up.
        if (raise_) widget_->raise();
        widget_->resize(to.size());
        widget_->restyle(look_);
        widget_->setUpdatesEnabled(true);
        widget_->move(to.topLeft());
        onScreen_ = true;
    } else {
        widget_->setGeometry(to);
        widget_->restyle(look_);
        if (raise_) widget_->raise();
    }
    raise_ = false;
}

void QtOverlay::setFrame(const ScreenRect& frame, const ScreenRect& fieldFrame) {
    look_.frame = frame;
    look_.fieldFrame = fieldFrame;
    scheduleApply();
}

void QtOverlay::setStyle(double alpha, const ColourSetting& background,
                         const ColourSetting& fieldBackground, const Colour& textColour) {
    look_.alpha = alpha;
    look_.background = background;
    look_.fieldBackground = fieldBackground;
    look_.textColour = textColour;
    scheduleApply();
}

void QtOverlay::setText(const std::u16string& text, std::u16string_view fontFamily, double fontSize,
                        const ScreenRect& fieldFrame) {
    look_.text = text;
    look_.fontFamily = std::u16string(fontFamily);
    look_.fontSize = fontSize;
    look_.fieldFrame = fieldFrame;
    scheduleApply();
}

void QtOverlay::orderFront() {
    if (!widget_) return;
    shown_ = true;
    raise_ = true;
    scheduleApply();
    if (shownChanged_) shownChanged_(true);
}

void QtOverlay::orderOut() {
    if (!widget_) return;
    shown_ = false;
    scheduleApply();
    if (shownChanged_) shownChanged_(false);
}

ScreenSize QtOverlay::measure(const std::u16string& text, std::u16string_view fontFamily,
                              double size) {
    return measureOverlayText(text, fontFamily, size);
}

unsigned long QtOverlay::nativeWindow() const { return widget_ ? widget_->winId() : 0; }

}  // namespace winhop::linux_host
