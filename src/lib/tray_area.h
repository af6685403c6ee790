#pragma once
// Where a desktop panel shows its system tray (the owner of the tray
// selection), so a floating ticker can sit beside it. Qt-free.

#include <optional>

#include "lib/taskbar.h"

namespace tray_area {

// The tray's rectangle in the root window's pixels; absent without an X
// display, without a tray, or when the tray has no size yet.
std::optional<taskbar::Rect> tray_rect();

}  // namespace tray_area
