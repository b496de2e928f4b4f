#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <string>
#include <string_view>

#include "overlay/overlay_surface.h"

class QPainter;

namespace winhop::linux_host {

// How the overlay looks, shared by every surface that shows it (an X window,
// a layer-shell buffer): one painting, so the hosts cannot drift apart.

// The overlay's font: `family` at `pixels` screen pixels. The logic gives font
// sizes in screen points, which are pixels here; Qt wants points at the
// primary screen's resolution.
QFont fontFor(std::u16string_view family, double pixels);

// The dots per inch fontFor converts with: a painting device other than the
// screen (an image) must have this resolution for the text to come out at
// the size measureOverlayText measured.
double overlayFontDpi();

// Width and height of `text` in the font at `size` screen pixels.
ScreenSize measureOverlayText(const std::u16string& text, std::u16string_view family, double size);

// Paints `look` into `whole` (the overlay's own rectangle on the painter) with
// its text field at `field`, both top-left based. `translucent` says whether
// the surface can show translucency; when it cannot, a clear background is
// painted `opaqueClear` and colours lose their alpha. An unset background is
// left alone: the surface's own (cleared) background shows. The window's alpha
// is not applied here: the window or the caller does that.
void paintOverlay(QPainter& painter, const OverlayAppearance& look, const QRect& whole,
                  const QRect& field, bool translucent, const QColor& opaqueClear);

}  // namespace winhop::linux_host
