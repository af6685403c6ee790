#include "lib/system_events.h"

#include <doctest.h>
#include <windows.h>

#include <optional>
#include <vector>

namespace {

using system_events::Event;

// Hands the thread's messages to their windows for a while, as Qt's loop does.
void pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (GetTickCount() < until) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
}

UINT shell_started() {
    return RegisterWindowMessageW(L"TaskbarCreated");
}

}  // namespace

TEST_CASE("the watch hears the broadcasts a docked child never gets, until it ends") {
    std::vector<Event> heard;
    auto watch = system_events::watch([&heard](Event event) { heard.push_back(event); });
    REQUIRE(watch);
    // The resume that waits for the user is not the one every wake brings.
    PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    PostMessageW(HWND_BROADCAST, shell_started(), 0, 0);
    SendMessageTimeoutW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768), SMTO_ABORTIFHUNG,
                        1000, nullptr);
    pump(300);
    CHECK(heard ==
          std::vector<Event>{Event::display_changed, Event::resumed, Event::shell_started});

    watch.reset();
    PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    pump(200);
    CHECK(heard.size() == 3);
}

TEST_CASE("a window's own messages name the events they stand for") {
    struct Case {
        UINT message;
        WPARAM wparam;
        std::optional<Event> event;
    };
    const Case cases[] = {
        {WM_DPICHANGED, MAKEWPARAM(144, 144), Event::scale_changed},
        {WM_DPICHANGED_AFTERPARENT, 0, Event::scale_changed},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, Event::unlocked},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, std::nullopt},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, std::nullopt},
        {WM_SIZE, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        CAPTURE(c.message);
        MSG message{};
        message.message = c.message;
        message.wParam = c.wparam;
        CHECK(system_events::event_of(&message) == c.event);
    }
}
