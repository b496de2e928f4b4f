/*
 * Builds the Linux services and wires them to each other with callbacks, so that the key event
 * source, the Super key watch and the overlay can ask one another for state without holding each
 * other's types. The constructor does all the wiring; services() then lists the parts for the
 * application.
 */
#include "platform/linux/linux_host.h"

#include <unistd.h>

#include <cstdlib>

#include "keyboard/key_labels.h"
#include "platform/linux/keycode_map.h"
#include "text/utf.h"

namespace winhop::linux_host {
namespace {

std::string displayName() {
    const char* display = std::getenv("DISPLAY");
    // getenv gives null for an unset variable, and a std::string must not be made from null.
    return display ? display : "";
}

}  // namespace

LinuxHost::LinuxHost(XConnection& x, ShellServices& shell, const HostLog& log)
    : x_(x),
      shell_(shell),
      windows_(x),
      accessibility_(x, windows_),
      processes_(procTable_, windows_, displayName(), static_cast<unsigned>(::getuid())),
      superKeyWatch_(x, log, shell.alerts(), [this] { return events_.holdingKeys(); }),
      events_(
          x, log,
          [this](std::uint8_t keycode) {
              // A keycode with no virtual key is shown as "?"; the others get their label from the
              // layout.
              const auto virtualKey = virtualKeyForXKeycode(keycode);
              return virtualKey ? utf8FromUtf16(handleEventKeyCode(layout_, *virtualKey)) : std::string("?");
          },
          [this](bool grabRefused, const std::string& typeName) {
              if (grabRefused)
                  superKeyWatch_.grabRefused(typeName);
              else
                  superKeyWatch_.heldWithoutOurGrab(typeName);
          }),
      application_([&x] { return x.rootSize(); }),
      overlay_([&x] { return x.rootSize().second; }, [this] { return windows_.compositorRunning(); }) {}

Services LinuxHost::services() {
    // The list goes by position, so its order has to follow Services. application_ and overlay_
    // each fill two places.
    return Services{accessibility_,         processes_,         events_,
                    layout_,                preferences_,       shell_.notifications(),
                    shell_.statusBar(),     shell_.alerts(),    shell_.aboutWindow(),
                    shell_.sounds(),        shell_.workspace(), application_,
                    application_,           overlay_,           overlay_};
}

}  // namespace winhop::linux_host
