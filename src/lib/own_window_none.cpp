// Systems that tell a program nothing of its windows' places.
#include "lib/own_window.h"

namespace own_window {

std::optional<Point> top_left(taskbar::Handle) {
    return std::nullopt;
}

bool move_to(taskbar::Handle, Point) {
    return false;
}

bool keep_off_taskbars(taskbar::Handle) {
    return false;
}

}  // namespace own_window
