// Windows: the notification area's place from the taskbar's windows.
#include <windows.h>

#include "lib/window_rect.h"

namespace window_rect {

std::optional<Sections> get_taskbar_sections() {
    SetProcessDPIAware();
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    // Without a taskbar FindWindowExW would search the top-level windows.
    const HWND notify =
        taskbar ? FindWindowExW(taskbar, nullptr, L"TrayNotifyWnd", nullptr) : nullptr;
    RECT bar;
    RECT area;
    if (!notify || !GetWindowRect(taskbar, &bar) || !GetWindowRect(notify, &area)) {
        return std::nullopt;
    }
    return Sections{{bar.left, bar.top, bar.right, bar.bottom},
                    {area.left, area.top, area.right, area.bottom}};
}

std::optional<SectionsWidth> get_taskbar_sections_width() {
    const auto sections = get_taskbar_sections();
    if (!sections) return std::nullopt;
    return SectionsWidth{GetSystemMetrics(SM_CXSCREEN) - sections->area.left,
                         sections->taskbar.height()};
}

}  // namespace window_rect
