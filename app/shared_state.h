#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/services.h"
#include "app/toolkit.h"
#include "overlay/overlay_window.h"
#include "window_access/element.h"
#include "window_access/key_windows.h"

namespace winhop {

// The typing state machine's own record, kept across events.
struct TypingState {
    int listening = 0;  // 1 from the first captured key-down until the commit
    int fnDown = 0;     // type modifier held at the last recording
    int shDown = 0;     // set modifier: focused window
    int alDown = 0;     // set modifier: the browser's selected tab
    int ctDown = 0;     // set modifier: window under the pointer
};

// All the state the program shares, alive until the process ends. The
// composition root owns one; tests make a fresh one per case.
struct SharedState {
    KeyWindows keyWindows{44};
    std::u16string commandString;
    Element frontApp;  // the current target, or none
    std::unique_ptr<AppOverlayWindow> appOverlayWindow;
    bool eventTap = false;  // the tap exists
    Element systemWideElement;
    ToolkitHandle replaceSound;  // "Funk", or none when missing

    std::uint64_t TypeKey = 0;
    std::uint64_t SetKey_ActiveWindow = 0;
    std::uint64_t SetKey_UnderMouse = 0;
    std::uint64_t SetKey_SafariTab = 0;

    int enKeyboard = 1;  // keyboard capture on
    int inGlidera = 0;   // running inside the companion's preference pane

    TypingState typing;

    // The application delegate's own fields.
    Menu theMenu;
    ToolkitHandle iconImage;
    ToolkitHandle theItem;  // the status item while the icon is shown
};

// What every operation of the program is given: the host and the state.
struct Context {
    Services& host;
    SharedState& state;
};

}  // namespace winhop
