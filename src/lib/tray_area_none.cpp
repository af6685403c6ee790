// Systems without an X display: the ticker finds no panel tray to sit beside
// (Windows has its own notification area, found by its taskbar code).
#include "lib/tray_area.h"

namespace tray_area {

std::optional<taskbar::Rect> tray_rect() {
    return std::nullopt;
}

}  // namespace tray_area
