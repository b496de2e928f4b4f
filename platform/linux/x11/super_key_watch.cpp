/*
 * Takes the signs that another program gets the type key, checks them from the main loop and tells
 * the person in the log and an alert. A refused grab goes straight to the telling, while a hold
 * without our grab must first pass two checks. tellOnceNamed puts the telling off while no window
 * manager is known. told_ ends the matter for good, and checking_ stands for a timer that is still
 * pending.
 */
#include "platform/linux/x11/super_key_watch.h"

#include <QTimer>

#include "platform/linux/x11/super_key_advice.h"
#include "text/utf.h"

namespace winhop::linux_host {

void SuperKeyWatch::grabRefused(const std::string& typeName) {
    if (told_ || checking_) return;
    checking_ = true;
    QTimer::singleShot(0, [this, typeName] {
        // Cleared first, as tell does nothing while checking_ is set.
        checking_ = false;
        tell(typeName);
    });
}

void SuperKeyWatch::heldWithoutOurGrab(const std::string& typeName) {
    if (told_ || checking_) return;
    checking_ = true;
    QTimer::singleShot(0, [this, typeName] {
        checking_ = false;
        if (ourGrabsActive_ && ourGrabsActive_()) return;  // the next hold without our grab asks again
        if (keyboardGrabbedByOther()) {
            log_.detail("another client holds the keyboard: " + typeName + " went by unseen");
            return;
        }
        tell(typeName);
    });
}

// Judges by the status of a trial grab. Success means that no other client had the keyboard, so
// the grab is given back and flushed at once, or the keys would go on coming to us. No reply
// counts as not grabbed.
bool SuperKeyWatch::keyboardGrabbedByOther() {
    xcb_connection_t* c = x_.get();
    const auto grab = x_.wait(
        xcb_grab_keyboard_reply,
        xcb_grab_keyboard(c, 0, x_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (!grab) return false;
    if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
    return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED || grab->status == XCB_GRAB_STATUS_FROZEN;
}

namespace {

// How long the telling waits for a window manager to name itself.
constexpr int kNameTries = 30;
// With 30 tries the wait comes to about three seconds.
constexpr int kNameTryMs = 100;

}  // namespace

void SuperKeyWatch::tell(const std::string& typeName) {
    if (told_ || checking_) return;
    tellOnceNamed(typeName, kNameTries);
}

void SuperKeyWatch::tellOnceNamed(const std::string& typeName, int triesLeft) {
    if (!desktop_.windowManagerKnown() && triesLeft > 0) {
        checking_ = true;
        QTimer::singleShot(kNameTryMs, [this, typeName, triesLeft] {
            checking_ = false;
            tellOnceNamed(typeName, triesLeft - 1);
        });
        return;
    }
    if (told_) return;
    // Set before the alert, whose modal loop may let further signs in.
    told_ = true;
    const SuperKeyAdvice advice = superKeyAdvice(desktop_.name(), typeName);
    log_.warn(advice.message + " " + advice.informative);
    Alert alert;
    alert.messageText = utf16FromUtf8(advice.message);
    alert.informativeText = utf16FromUtf8(advice.informative);
    alert.buttons = {u"OK"};
    alerts_.runModal(alert);
}

}  // namespace winhop::linux_host
