/*
 * Resolves the target element, places the overlay beside the pointer or over the target, and shows
 * the key string bound to it. It leaves the target in frontApp and its key string in
 * commandString, where the typing code picks them up to edit and bind. Both are updated even when
 * there is no overlay window.
 */
#include "overlay/presenter.h"

#include "window_access/attributes.h"
#include "window_access/target_resolution.h"

namespace winhop {
namespace {

constexpr float kBesidePointerWidth = 400;
constexpr float kBesidePointerHeight = 200;
constexpr float kTabOverlayExtraHeight = 100;  // reaches below a tab's button

void hide(Context c) {
    if (c.state.appOverlayWindow) c.state.appOverlayWindow->orderOut();
    c.state.frontApp.reset();
}

}  // namespace

void displayOverlay(Context c, int show, int safariTab, int underMouse) {
    if (!show) {
        hide(c);
        return;
    }
    c.state.frontApp.reset();
    c.state.frontApp = getFrontMostApp(c, safariTab, underMouse);
    if (!c.state.frontApp) return;
    AppOverlayWindow* overlay = c.state.appOverlayWindow.get();
    const Element& target = c.state.frontApp;

    const double screenHeight = c.host.screens.mainScreenFrame().height;
    const std::u16string key = c.state.keyWindows.keyFor(target).value_or(std::u16string());
    if (overlay) overlay->setText(key);

    std::u16string text = key;
    if (underMouse) {
        float px = 0;
        float py = 0;
        getMouseUnflippedPosition(c, px, py);
        if (overlay) {
            // Centred across the pointer with its bottom edge at pointer height: a pointer at x =
            // 500 gives a window from 300 to 700.
            overlay->setSize(px - kBesidePointerWidth / 2, py, kBesidePointerWidth,
                             kBesidePointerHeight);
            overlay->setTransparent();
        }
        if (text.empty()) text = kNoKeyStringText;
    } else {
        // Kept when the target's position or size cannot be read.
        float x = 0;
        float y = 0;
        float w = 0;
        float h = 0;
        getWindowPos(c, target, x, y);
        getWindowSize(c, target, w, h);
        auto role = copyAttribute<std::u16string>(c.host.accessibility, target, kAXRole);
        if (role && *role == kAXButtonRole) h += kTabOverlayExtraHeight;
        // Turns a top-left origin into a bottom-left one. On a screen 900 high, y = 100 and h =
        // 300 give 500; a tab button's extra 100 gives 400, so the top edge stays put and the
        // overlay grows downwards.
        const auto bottom = static_cast<float>(screenHeight - static_cast<double>(y) - h);
        if (overlay) {
            overlay->setSize(x, bottom, w, h);
            if (safariTab)
                overlay->setBackgroundColor(0, 0.3f, 0.7f, 1);
            else
                overlay->setBackgroundColor(0.7f, 0.1f, 0.1f, 1);
        }
    }
    // Set again because the font is fitted to the window's width, which setSize may have changed
    // since the first call.
    if (overlay) overlay->setText(text);
    // Takes the key, not the displayed text, so the placeholder symbol cannot become part of a
    // binding.
    c.state.commandString = key;
    if (overlay) overlay->orderFront();
}

}  // namespace winhop
