// Systems without a Windows taskbar: nothing is ever found, so the ticker
// keeps its floating placement.
#include "lib/taskbar.h"

namespace taskbar {

Dock find_dock() { return {}; }
bool is_window(Handle) { return false; }
std::optional<Rect> window_rect(Handle) { return std::nullopt; }
bool dock_ticker(const Dock&, Handle, const DockLayout&) { return false; }
void undock(Handle) {}

}  // namespace taskbar
