// Windows: the taskbar's windows through user32.
#include <windows.h>

#include "lib/taskbar.h"

namespace taskbar {

namespace {

HWND hwnd(Handle window) {
    return reinterpret_cast<HWND>(window);
}
Handle handle(HWND window) {
    return reinterpret_cast<Handle>(window);
}

// A child of the given class, or 0. A null parent would make FindWindowExW
// search the top-level windows instead, so a missing parent finds nothing.
Handle find_child(Handle parent, const wchar_t* window_class) {
    return parent ? handle(FindWindowExW(hwnd(parent), nullptr, window_class, nullptr)) : 0;
}

bool move(Handle window, const Geometry& to) {
    return MoveWindow(hwnd(window), to.x, to.y, to.width, to.height, TRUE) != FALSE;
}

}  // namespace

Dock find_dock() {
    Dock dock;
    dock.taskbar = handle(FindWindowW(L"Shell_TrayWnd", nullptr));
    dock.rebar = find_child(dock.taskbar, L"ReBarWindow32");
    dock.strip = find_child(dock.rebar, L"MSTaskSwWClass");
    return dock;
}

bool is_window(Handle window) {
    return IsWindow(hwnd(window)) != FALSE;
}

std::optional<Rect> window_rect(Handle window) {
    RECT r;
    if (!GetWindowRect(hwnd(window), &r)) return std::nullopt;
    return Rect{r.left, r.top, r.right, r.bottom};
}

bool dock_ticker(const Dock& dock, Handle ticker, const DockLayout& layout) {
    const bool strip_moved = move(dock.strip, layout.strip);
    // Moved while still top-level, the ticker keeps these coordinates as its
    // place in the rebar's client area once re-parented.
    const bool ticker_moved = move(ticker, layout.ticker);
    const bool parented = SetParent(hwnd(ticker), hwnd(dock.rebar)) != nullptr;
    return strip_moved && ticker_moved && parented;
}

void undock(Handle ticker) {
    SetParent(hwnd(ticker), nullptr);
}

}  // namespace taskbar
