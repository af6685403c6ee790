// Windows: the notification area's place from the taskbar's windows.
#include <windows.h>

#include "lib/window_rect.h"

namespace window_rect {

std::optional<SectionsWidth> get_taskbar_sections_width() {
    SetProcessDPIAware();
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    // Without a taskbar FindWindowExW would search the top-level windows.
    const HWND notify =
        taskbar ? FindWindowExW(taskbar, nullptr, L"TrayNotifyWnd", nullptr) : nullptr;
    RECT bar;
    RECT area;
    if (!notify || !GetWindowRect(taskbar, &bar) || !GetWindowRect(notify, &area)) {
        return std::nullopt;
    }
    return SectionsWidth{screen_width - area.left, bar.bottom - bar.top};
}

}  // namespace window_rect
