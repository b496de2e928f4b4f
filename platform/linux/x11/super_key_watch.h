#pragma once

#include <functional>
#include <string>

#include "app/toolkit.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/x11/desktop_identity.h"
#include "platform/linux/x11/x_connection.h"

namespace winhop::linux_host {

// Tells the person, once, on stderr and in an alert, that another program
// takes the type modifier pressed alone. Two signs reach it: our grab of the
// key was refused (a core grab on it), or the key was held and released
// without our grab firing (a grab through XInput 2, as GNOME's mutter makes,
// outranks ours; so does a screen locker's grab of the whole keyboard, which
// is told apart by trying to grab the keyboard ourselves once the key is up).
// Both run from the main loop, never from inside the event drain: the alert
// runs a modal loop, and the keys must go on being answered meanwhile.
class SuperKeyWatch {
public:
    // `ourGrabsActive` tells whether we hold key grabs now: trying to grab the
    // keyboard then would end our own grab of a frozen key.
    // The desktop is named as `desktop` knows it; while no window manager
    // names itself on the root (one replacing another), the telling waits
    // for one a few seconds.
    SuperKeyWatch(XConnection& x, const DesktopIdentity& desktop, const HostLog& log, Alerts& alerts,
                  std::function<bool()> ourGrabsActive)
        : x_(x), desktop_(desktop), log_(log), alerts_(alerts), ourGrabsActive_(std::move(ourGrabsActive)) {}

    void grabRefused(const std::string& typeName);
    void heldWithoutOurGrab(const std::string& typeName);
    bool told() const { return told_; }

private:
    void tell(const std::string& typeName);
    void tellOnceNamed(const std::string& typeName, int triesLeft);
    bool keyboardGrabbedByOther();

    XConnection& x_;
    const DesktopIdentity& desktop_;
    const HostLog& log_;
    Alerts& alerts_;
    std::function<bool()> ourGrabsActive_;
    bool told_ = false;
    bool checking_ = false;
};

}  // namespace winhop::linux_host
