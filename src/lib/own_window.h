#pragma once
// The program's own top-level windows as the system places and lists them,
// in the screen's own pixels. Qt places windows in device-independent
// pixels; at a scale such as 125 % (or the 104 % of a 100 dpi screen) not
// every screen pixel is one of those, so a window the user drags is moved
// and kept here, to the pixel. Qt-free; where a system tells nothing, the
// answers are absent and the moves false.

#include <optional>

#include "lib/taskbar.h"

namespace own_window {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

// The window's top-left corner (of its client area, where it has a frame).
std::optional<Point> top_left(taskbar::Handle window);
// Moves the window's top-left corner there; its size stays.
bool move_to(taskbar::Handle window, Point at);
// Keeps a shown window out of taskbars and pagers, as the floating ticker
// and its copies are tools, not tasks; asked again after each show. False
// while the window is not shown yet: ask again later. Windows leaves tool
// windows out by itself.
bool keep_off_taskbars(taskbar::Handle window);

}  // namespace own_window
