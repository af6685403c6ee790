#include "lib/window_rect.h"

#include <doctest.h>
#include <windows.h>

#include "test_windows.h"

namespace {

// A Windows 11 taskbar along the bottom of the primary screen, with the
// notification area at its right end.
struct FakeTaskbar {
    TopLevel tray;
    HWND notify;
    FakeTaskbar(int height, int notify_width)
        : tray(L"Shell_TrayWnd", {0, screen_height() - height, screen_width(), height}),
          notify(create(L"TrayNotifyWnd", WS_CHILD | WS_VISIBLE,
                        {screen_width() - notify_width, 0, notify_width, height}, tray.window)) {}

    static int screen_width() { return GetSystemMetrics(SM_CXSCREEN); }
    static int screen_height() { return GetSystemMetrics(SM_CYSCREEN); }
};

}  // namespace

TEST_CASE("the probe measures the notification area from its left edge to the screen's right") {
    struct Case {
        int height, notify_width;
    };
    for (const Case c : {Case{48, 300}, Case{40, 180}}) {
        CAPTURE(c.notify_width);
        const FakeTaskbar bar(c.height, c.notify_width);
        const auto sections = window_rect::get_taskbar_sections_width();
        REQUIRE(sections);
        CHECK(sections->width == c.notify_width);
        CHECK(sections->height == c.height);
    }
}

TEST_CASE("the probe finds nothing without the notification area inside the taskbar") {
    // Wine's own shell keeps a hidden "Shell_TrayWnd" without a notification area.
    const TopLevel stray(L"TrayNotifyWnd", {0, 0, 300, 48});
    CHECK_FALSE(window_rect::get_taskbar_sections_width());

    const TopLevel tray(L"Shell_TrayWnd", {0, 700, 1024, 48});
    CHECK_FALSE(window_rect::get_taskbar_sections_width());
}

TEST_CASE("the probe gives the taskbar's and the area's rectangles on any edge") {
    const int height = FakeTaskbar::screen_height();
    // On the left, the notification area at the bottom of the column.
    const TopLevel bar(L"Shell_TrayWnd", {0, 0, 62, height});
    create(L"TrayNotifyWnd", WS_CHILD | WS_VISIBLE, {0, height - 180, 62, 180}, bar.window);
    const auto sections = window_rect::get_taskbar_sections();
    REQUIRE(sections);
    CHECK(sections->taskbar == taskbar::Rect{0, 0, 62, height});
    CHECK(sections->area == taskbar::Rect{0, height - 180, 62, height});
}
