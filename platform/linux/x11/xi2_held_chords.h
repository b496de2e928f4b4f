#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/linux/x11/x_connection.h"

namespace winhop::linux_host {

// A key (X keycode) and the modifier state it is pressed in.
using Chord = std::pair<std::uint8_t, std::uint16_t>;

// The chords among `keycodes` x `states` that another client holds through
// XInput 2 passive grabs on `window` (the root, or a window manager's frame), as GNOME's mutter
// holds its overlay key and its global shortcuts. A core grab is never refused by those, yet when
// made later it outranks them (the newest grab on a window wins), so a core
// grab alone would take them silently. Each chord is tried with a passive
// grab of our own on the master keyboards, released at once; what is refused
// is held. Waits for the server: never call it while a key is frozen. None
// when the server has no XInput 2 (the caller has asked for version 2.0).
std::set<Chord> xi2HeldChords(XConnection& x, xcb_window_t window,
                              const std::vector<std::uint8_t>& keycodes,
                              const std::vector<std::uint16_t>& states);

}  // namespace winhop::linux_host
