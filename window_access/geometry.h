#pragma once

namespace winhop {

// Values as the host services deliver them, in double precision. Which origin a
// point uses is told where it is produced: element positions and the pointer's
// location have theirs at the top-left of the main screen, window frames and the
// unflipped pointer location at the bottom-left.
struct ScreenPoint {
    double x = 0;
    double y = 0;
};

struct ScreenSize {
    double width = 0;
    double height = 0;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

}  // namespace winhop
