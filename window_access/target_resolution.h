#pragma once

#include "app/shared_state.h"

namespace winhop {

// The focused window, else the focused application, else none.
Element windowFront(Context c);
// The window under the pointer, else the element under the pointer, else none
// (also while the pointer's position is unknown).
Element windowUnderMouse(Context c);
// The target: the start element (under the pointer when `underMouse`, else the
// focused window), or with `safariTab` the selected tab button of that window
// when it belongs to a browser (Accessibility::belongsToBrowser). None when
// there is no such target.
Element getFrontMostApp(Context c, int safariTab, int underMouse);

// These leave their outputs untouched when the element is none or the value
// cannot be read.
void getWindowPos(Context c, const Element& element, float& x, float& y);
void getWindowSize(Context c, const Element& element, float& width, float& height);

// False, with the outputs untouched, while the host does not know where the
// pointer is.
bool getMousePosition(Context c, float& x, float& y);           // top-left origin
bool getMouseUnflippedPosition(Context c, float& x, float& y);  // bottom-left origin

}  // namespace winhop
