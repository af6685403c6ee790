#pragma once
// Windows the tests create to stand in for the shell's, each destroyed at
// scope end so that no test sees another's.

#include <doctest.h>
#include <windows.h>

#include "lib/taskbar.h"

inline taskbar::Handle handle(HWND window) {
    return reinterpret_cast<taskbar::Handle>(window);
}

inline HWND create(const wchar_t* window_class, DWORD style, const taskbar::Geometry& at,
                   HWND parent) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = window_class;
    RegisterClassW(&wc);  // fails harmlessly once the class exists
    HWND window = CreateWindowExW(0, window_class, nullptr, style, at.x, at.y, at.width, at.height,
                                  parent, nullptr, wc.hInstance, nullptr);
    REQUIRE(window != nullptr);
    return window;
}

// A top-level window of the test, destroyed with its children at scope end.
struct TopLevel {
    HWND window;
    TopLevel(const wchar_t* window_class, const taskbar::Geometry& at)
        : window(create(window_class, WS_POPUP, at, nullptr)) {}
    TopLevel(const TopLevel&) = delete;
    TopLevel& operator=(const TopLevel&) = delete;
    ~TopLevel() {
        if (IsWindow(window)) DestroyWindow(window);
    }
    taskbar::Handle id() const { return handle(window); }
};
