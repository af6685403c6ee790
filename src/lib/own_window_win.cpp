// Win32. The program is DPI-aware, so these are physical pixels.
#include <windows.h>

#include "lib/own_window.h"

namespace own_window {

namespace {

HWND hwnd(taskbar::Handle window) {
    return reinterpret_cast<HWND>(window);
}

}  // namespace

std::optional<Point> top_left(taskbar::Handle window) {
    RECT rect{};
    if (!GetWindowRect(hwnd(window), &rect)) return std::nullopt;
    return Point{rect.left, rect.top};
}

bool move_to(taskbar::Handle window, Point at) {
    return SetWindowPos(hwnd(window), nullptr, at.x, at.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool keep_off_taskbars(taskbar::Handle) {
    return true;  // tool windows get no taskbar button
}

}  // namespace own_window
