// Systems without the Windows 11 taskbar: there is no notification area to
// measure.
#include "lib/window_rect.h"

namespace window_rect {

std::optional<SectionsWidth> get_taskbar_sections_width() {
    return std::nullopt;
}

std::optional<Sections> get_taskbar_sections() {
    return std::nullopt;
}

std::vector<Taskbar> get_taskbars() {
    return {};
}

}  // namespace window_rect
