#pragma once

#include <cstdint>

namespace winhop::linux_host {

// Where an output sits in the compositor's layout, in logical pixels, top-left
// origin: the space the compositor's window rectangles use.
struct OutputBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const OutputBox&, const OutputBox&) = default;
};

}  // namespace winhop::linux_host
