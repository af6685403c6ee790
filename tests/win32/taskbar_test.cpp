#include "lib/taskbar.h"

#include <doctest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

using taskbar::Geometry;
using taskbar::Handle;
using taskbar::Rect;

Handle handle(HWND window) {
    return reinterpret_cast<Handle>(window);
}

HWND create(const wchar_t* window_class, DWORD style, const Geometry& at, HWND parent) {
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
    TopLevel(const wchar_t* window_class, const Geometry& at)
        : window(create(window_class, WS_POPUP, at, nullptr)) {}
    TopLevel(const TopLevel&) = delete;
    TopLevel& operator=(const TopLevel&) = delete;
    ~TopLevel() {
        if (IsWindow(window)) DestroyWindow(window);
    }
    Handle id() const { return handle(window); }
};

// Stand-ins for the Windows 10 taskbar, with the rebar 800 x 40 at (100, 4)
// inside the tray.
struct FakeTaskbar {
    TopLevel tray{L"Shell_TrayWnd", {0, 700, 1024, 48}};
    HWND rebar = create(L"ReBarWindow32", WS_CHILD | WS_VISIBLE, {100, 4, 800, 40}, tray.window);
    HWND strip = create(L"MSTaskSwWClass", WS_CHILD | WS_VISIBLE, {0, 0, 800, 40}, rebar);

    taskbar::Dock dock() const { return {tray.id(), handle(rebar), handle(strip)}; }
};

// The frameless window the ticker starts as.
struct Ticker : TopLevel {
    Ticker() : TopLevel(L"TickerUnderTest", {0, 0, 55, 40}) {}
};

// Top-level windows of the inner classes, which must not be taken for the nested ones.
struct StrayWindows {
    TopLevel rebar{L"ReBarWindow32", {0, 0, 10, 10}};
    TopLevel strip{L"MSTaskSwWClass", {0, 0, 10, 10}};
};

// GetParent answers the owner of a WS_POPUP window, so ask for the parent itself.
HWND parent_of(HWND window) {
    return GetAncestor(window, GA_PARENT);
}

// Where a window sits in its parent's client area.
Geometry placement(HWND window) {
    RECT r;
    REQUIRE(GetWindowRect(window, &r));
    MapWindowPoints(HWND_DESKTOP, parent_of(window), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Wine's own shell keeps a hidden "Shell_TrayWnd" without a rebar, so "no
// taskbar" here means no tray that holds a rebar and a task strip.
void check_nothing_found() {
    const StrayWindows strays;
    const taskbar::Dock dock = taskbar::find_dock();
    CHECK(dock.rebar == 0);
    CHECK(dock.strip == 0);
    CHECK_FALSE(dock.complete());
}

}  // namespace

namespace taskbar {
doctest::String toString(const Geometry& g) {
    return ("{" + std::to_string(g.x) + ", " + std::to_string(g.y) + ", " +
            std::to_string(g.width) + ", " + std::to_string(g.height) + "}")
        .c_str();
}
doctest::String toString(const Rect& r) {
    return ("[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
            std::to_string(r.right) + ", " + std::to_string(r.bottom) + "]")
        .c_str();
}
}  // namespace taskbar

TEST_CASE("find_dock finds the tray, its rebar and the task strip inside it") {
    const FakeTaskbar bar;
    const StrayWindows strays;

    const taskbar::Dock dock = taskbar::find_dock();
    CHECK(dock.taskbar == bar.tray.id());
    CHECK(dock.rebar == handle(bar.rebar));
    CHECK(dock.strip == handle(bar.strip));
    CHECK(dock.complete());
}

TEST_CASE("dock_ticker squeezes the strip and puts the ticker at the rebar's right end") {
    for (const int width : {55, 110}) {
        CAPTURE(width);
        const FakeTaskbar bar;
        const Ticker ticker;
        const auto rebar = taskbar::window_rect(handle(bar.rebar));
        REQUIRE(rebar);
        CHECK(*rebar == Rect{100, 704, 900, 744});

        CHECK(taskbar::dock_ticker(bar.dock(), ticker.id(), taskbar::dock_layout(*rebar, width)));

        CHECK(placement(bar.strip) == Geometry{0, 0, 800 - width, 40});
        CHECK(parent_of(ticker.window) == bar.rebar);
        CHECK(placement(ticker.window) == Geometry{800 - width, -6, width, 40});
    }
}

TEST_CASE("docking again follows a resized rebar and keeps the ticker its child") {
    const FakeTaskbar bar;
    const Ticker ticker;
    REQUIRE(
        taskbar::dock_ticker(bar.dock(), ticker.id(),
                             taskbar::dock_layout(*taskbar::window_rect(handle(bar.rebar)), 55)));

    // The taskbar grows taller and the rebar wider.
    MoveWindow(bar.tray.window, 0, 660, 1024, 88, TRUE);
    MoveWindow(bar.rebar, 50, 4, 900, 80, TRUE);
    const auto rebar = taskbar::window_rect(handle(bar.rebar));
    REQUIRE(rebar);
    CHECK(*rebar == Rect{50, 664, 950, 744});

    CHECK(taskbar::dock_ticker(bar.dock(), ticker.id(), taskbar::dock_layout(*rebar, 55)));
    CHECK(placement(bar.strip) == Geometry{0, 0, 845, 80});
    CHECK(parent_of(ticker.window) == bar.rebar);
    CHECK(placement(ticker.window) == Geometry{845, -6, 55, 80});
}

TEST_CASE("without the taskbar nothing is found and the ticker floats") {
    const Ticker ticker;
    check_nothing_found();

    auto bar = std::make_unique<FakeTaskbar>();
    const taskbar::Dock dock = taskbar::find_dock();
    REQUIRE(dock.complete());
    const auto rebar = taskbar::window_rect(dock.rebar);
    REQUIRE(rebar);
    REQUIRE(taskbar::dock_ticker(dock, ticker.id(), taskbar::dock_layout(*rebar, 55)));

    taskbar::undock(ticker.id());
    CHECK(parent_of(ticker.window) == GetDesktopWindow());

    // The shell goes away: the old handles turn invalid and nothing docks.
    bar.reset();
    check_nothing_found();
    CHECK_FALSE(taskbar::is_window(dock.rebar));
    CHECK_FALSE(taskbar::window_rect(dock.rebar));
    CHECK_FALSE(taskbar::dock_ticker(dock, ticker.id(), taskbar::dock_layout(*rebar, 55)));
    CHECK(IsWindow(ticker.window));
}
